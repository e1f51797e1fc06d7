/*
 * Writes numbers for a direct download's progress. formatNumber rounds on decimal digit strings
 * taken from a fifteen-significant-digit scientific form, so halves go away from zero. sizeText
 * picks a unit and a count of decimals by magnitude. httpProgressText builds the bar position and
 * the percent text on top of these.
 */
#include "download/HttpProgressText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

NumberFormat NumberFormat::of(const QLocale &locale)
{
    return {locale.decimalPoint(), locale.groupSeparator()};
}

NumberFormat NumberFormat::named(const QString &localeName)
{
    QString name = localeName;
    // Both spellings are turned into the underscore form before the locale is looked up.
    name.replace(u'-', u'_');
    return of(QLocale(name));
}

namespace {

// Adds one to the last digit of a run of decimal digits, carrying to the left.
void incrementDigits(QString &digits)
{
    // From the right, each 9 becomes 0 and the carry moves left, so "199" becomes "200". A run of
    // nines such as "99" gets a new leading 1, giving "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(char16_t(digits[i].unicode() + 1));
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

QString grouped(const QString &integerDigits, const QString &separator)
{
    QString text;
    const qsizetype count = integerDigits.size();
    for (qsizetype i = 0; i < count; ++i) {
        // A separator goes before each digit that starts a group of three counted from the right,
        // so "1234567" gives "1,234,567".
        if (i > 0 && (count - i) % 3 == 0)
            text += separator;
        text += integerDigits.at(i);
    }
    return text;
}

} // namespace

QString formatNumber(double value, int decimals, const NumberFormat &format)
{
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = qBound(0, decimals, 15);
    // Fifteen significant digits "d.dddddddddddddde+XX"; the value is 0.ddd... times 10^(exponent + 1).
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QString scientific = QString::fromLatin1(buffer);
    const qsizetype e = scientific.indexOf(u'e');
    // For 1234.5 the buffer is "1.23450000000000e+03". That gives significant "123450000000000"
    // and integerCount 4.
    const QString significant = scientific.left(1) + scientific.mid(2, e - 2);
    const int integerCount = std::atoi(buffer + e + 1) + 1;

    QString integerDigits;
    QString fraction;
    // Below 1 the fraction starts with zeros: 0.05 gives exponent -2 and integerCount -1, so the
    // fraction is "0" followed by the significant digits.
    if (integerCount <= 0) {
        integerDigits = QStringLiteral("0");
        fraction = QString(-integerCount, u'0') + significant;
    } else if (integerCount >= significant.size()) {
        integerDigits = significant + QString(integerCount - significant.size(), u'0');
    } else {
        integerDigits = significant.left(integerCount);
        fraction = significant.mid(integerCount);
    }

    // Only the first dropped digit decides. With no decimals, 1234.5 has fraction "50000000000",
    // so "1234" is incremented to "1235".
    const bool roundUp = fraction.size() > decimals && fraction.at(decimals) >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    if (roundUp) {
        QString digits = integerDigits + fraction;
        incrementDigits(digits);
        // Splitting from the right keeps the decimal count when a carry lengthens the run: 9.99 to
        // one decimal gives "99", then "100", so "10" and "0".
        integerDigits = digits.left(digits.size() - decimals);
        fraction = digits.right(decimals);
    }
    while (integerDigits.size() > 1 && integerDigits.startsWith(u'0'))
        integerDigits.remove(0, 1);

    QString text = grouped(integerDigits, format.thousandsSeparator);
    if (decimals > 0)
        text += format.decimalSeparator + fraction;
    // A negative value that rounds to all zeros loses its minus sign, so -0.004 with two decimals
    // shows "0.00".
    const bool zero = integerDigits == u"0"_qs && fraction.count(u'0') == fraction.size();
    return value < 0 && !zero ? u'-' + text : text;
}

QString sizeText(qint64 bytes, const NumberFormat &format)
{
    const double kb = double(bytes) / 1024.0;
    const double mb = kb / 1024.0;
    const double gb = mb / 1024.0;
    const QString kbUnit = QStringLiteral(" KB");
    const QString mbUnit = QStringLiteral(" MB");
    const QString gbUnit = QStringLiteral(" GB");
    // Units step by 1024 and the decimals shrink as the number grows: 1536 bytes is 1.5 kb, shown
    // as "1.50 KB".
    if (kb < 1)
        return formatNumber(double(bytes), 0, format) + QStringLiteral(" bytes");
    if (kb < 10)
        return formatNumber(kb, 2, format) + kbUnit;
    if (kb < 100)
        return formatNumber(kb, 1, format) + kbUnit;
    if (mb < 1)
        return formatNumber(kb, 0, format) + kbUnit;
    if (mb < 10)
        return formatNumber(mb, 2, format) + mbUnit;
    if (mb < 100)
        return formatNumber(mb, 1, format) + mbUnit;
    if (gb < 1)
        return formatNumber(mb, 0, format) + mbUnit;
    if (gb < 10)
        return formatNumber(gb, 2, format) + gbUnit;
    if (gb < 100)
        return formatNumber(gb, 1, format) + gbUnit;
    return formatNumber(gb, 0, format) + gbUnit;
}

std::optional<HttpProgressText> httpProgressText(qint64 totalSize, qint64 readed, const NumberFormat &format)
{
    if (totalSize <= 0)
        return std::nullopt;
    // The default rounding mode sends halves to the even neighbour.
    const double percent = std::nearbyint(double(readed) / double(totalSize) * 100.0);
    HttpProgressText text;
    // A read count past the announced total, such as 150 of 100, puts the bar at 100 and writes
    // "150" as the percent.
    text.barPosition = int(qBound(0.0, percent, 100.0));
    text.percent = QString::number(percent, 'f', 0);
    text.detail = text.percent + QStringLiteral("% of ") + sizeText(totalSize, format);
    return text;
}
