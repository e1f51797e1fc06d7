/*
 * Fills language texts with arguments and counts the arguments they ask for, both through one
 * walker that splits a text into literals and placeholder indices. formatTemplate appends each
 * literal and the argument for each index, while templateArgumentCount keeps only the highest
 * index seen.
 */
#include "settings/TextTemplate.h"

#include <functional>

namespace {

// Walks a text, calling onLiteral for plain text and onArgument for each placeholder's index.
void walkTemplate(const QString &text, const std::function<void(QStringView)> &onLiteral,
                  const std::function<void(int)> &onArgument)
{
    int next = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype percent = text.indexOf(u'%', i);
        if (percent < 0) {
            onLiteral(QStringView(text).mid(i));
            return;
        }
        onLiteral(QStringView(text).mid(i, percent - i));
        i = percent + 1;
        if (i < text.size() && text.at(i) == u'%') {
            onLiteral(u"%");
            ++i;
        } else if (i < text.size() && text.at(i) == u's') {
            onArgument(next++);
            ++i;
        } else {
            qsizetype digitsEnd = i;
            // At most six digits are read; a longer run, or digits without ":s" after them, leaves
            // the "%" a literal and the digits are copied as plain text, so "%12:s" takes argument
            // 12 while "%12x" stays "%12x".
            while (digitsEnd < text.size() && text.at(digitsEnd).isDigit() && digitsEnd - i < 6)
                ++digitsEnd;
            if (digitsEnd > i && digitsEnd + 1 < text.size() && text.at(digitsEnd) == u':'
                && text.at(digitsEnd + 1) == u's') {
                const int index = text.mid(i, digitsEnd - i).toInt();
                onArgument(index);
                // For "%2:s and %s" with five arguments the walker gives argument 2, " and ", then
                // argument 3.
                next = index + 1;
                i = digitsEnd + 2;
            } else {
                // i already points past the "%", so the characters after it are copied by the next
                // pass of the loop.
                onLiteral(u"%");
            }
        }
    }
}

} // namespace

QString formatTemplate(const QString &text, const QStringList &arguments)
{
    QString result;
    result.reserve(text.size());
    walkTemplate(
        text, [&result](QStringView literal) { result += literal; },
        [&result, &arguments](int index) {
            // An index beyond the list adds nothing: "%s of %s" with the one argument "3" gives "3
            // of ".
            if (index < arguments.size())
                result += arguments.at(index);
        });
    return result;
}

int templateArgumentCount(const QString &text)
{
    int count = 0;
    walkTemplate(text, [](QStringView) {}, [&count](int index) { count = std::max(count, index + 1); });
    return count;
}
