/*
 * Parses INI text into sections of name/value entries and writes it back in one canonical form. A
 * line scanner shared by parse and lookup applies the trimming and skipping rules, so both read
 * the same file the same way. lookup answers one question without building a document. parse,
 * findSection and setValue keep sections in file order, and only the first section of each name is
 * kept.
 */
#include "settings/IniDocument.h"

#include "platform/TextLines.h"

#include <QStringList>

QString IniDocument::decode(const QByteArray &bytes)
{
    // A leading UTF-8 byte-order mark is dropped, so it never becomes part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return QString::fromUtf8(bytes);
}

namespace {

bool isSectionHeader(const QString &line)
{
    return line.startsWith(u'[') && line.endsWith(u']');
}

QString sectionName(const QString &header)
{
    return trimControlAndBlank(header.mid(1, header.size() - 2));
}

// Hands each line that reading keeps (trimmed, neither empty nor a comment) to take, in order,
// until take returns false.
template <typename Take>
void forEachLine(const QString &text, Take take)
{
    qsizetype start = 0;
    // The loop runs one step past the end so the last line is handled even without a final line
    // break.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        const QString line = trimControlAndBlank(text.mid(start, i - start));
        // A CR LF pair produces an empty line between the two characters, and that empty line is
        // skipped below.
        start = i + 1;
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (!take(line))
            return;
    }
}

} // namespace

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument document;
    Section *current = nullptr;
    // Starts as skipping, so lines before the first header are ignored.
    bool skipping = true;
    forEachLine(decode(bytes), [&](const QString &line) {
        if (isSectionHeader(line)) {
            const QString name = sectionName(line);
            // A repeated section name, in any letter case, turns skipping on until the next new
            // header.
            skipping = document.findSection(name) != nullptr;
            if (!skipping) {
                document.sections_.append({name, {}});
                // The pointer is reset right after each append, since appending may move the
                // list's elements.
                current = &document.sections_.last();
            }
            return true;
        }
        if (skipping || !current)
            return true;
        const qsizetype equals = line.indexOf(u'=');
        // A line without "=" is kept as a name with an empty value, as in "Flag".
        if (equals < 0)
            current->entries.append({line, QString()});
        else
            current->entries.append({trimControlAndBlank(line.left(equals)), trimControlAndBlank(line.mid(equals + 1))});
        return true;
    });
    return document;
}

QString IniDocument::lookup(const QByteArray &bytes, const QString &section, const QString &name)
{
    QString found;
    bool inside = false;
    forEachLine(decode(bytes), [&](const QString &line) {
        if (isSectionHeader(line)) {
            // Reading keeps only the first section of a name: once it ends, the name is not there.
            if (inside)
                return false;
            // inside becomes true only for the matching section. Other sections' lines are passed
            // over.
            inside = sectionName(line).compare(section, Qt::CaseInsensitive) == 0;
            return true;
        }
        if (!inside)
            return true;
        const qsizetype equals = line.indexOf(u'=');
        const QString entryName = equals < 0 ? line : trimControlAndBlank(line.left(equals));
        if (entryName.compare(name, Qt::CaseInsensitive) != 0)
            return true;
        if (equals >= 0)
            found = trimControlAndBlank(line.mid(equals + 1));
        // The first matching name ends the scan, even with no "=". Its value stays empty, matching
        // what parse stores for such a line.
        return false;
    });
    return found;
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    for (const Section &section : sections_) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

bool IniDocument::hasValue(const QString &section, const QString &name) const
{
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString IniDocument::value(const QString &section, const QString &name) const
{
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
                return entry.value;
        }
    }
    return {};
}

QHash<QString, QString> IniDocument::sectionValues(const QString &section) const
{
    QHash<QString, QString> values;
    if (const Section *found = findSection(section)) {
        values.reserve(found->entries.size());
        for (const Entry &entry : found->entries) {
            // Case folding makes "Idioma" and "IDIOMA" one key. The first occurrence is kept, as
            // value() would return it.
            const QString name = entry.name.toCaseFolded();
            if (!values.contains(name))
                values.insert(name, entry.value);
        }
    }
    return values;
}

void IniDocument::setValue(const QString &section, const QString &name, const QString &value)
{
    // Casting away const is valid here because sections_ belongs to this non-const document.
    Section *target = const_cast<Section *>(findSection(section));
    if (!target) {
        sections_.append({section, {}});
        target = &sections_.last();
    }
    for (Entry &entry : target->entries) {
        // An existing name in any case keeps its original spelling and position. Only the value
        // changes.
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            entry.value = value;
            return;
        }
    }
    // A new name is added at the end of its section, and a new section at the end of the document.
    target->entries.append({name, value});
}

QByteArray IniDocument::serialize() const
{
    QString text;
    for (const Section &section : sections_) {
        text += u'[' + section.name + QStringLiteral("]\r\n");
        for (const Entry &entry : section.entries)
            text += entry.name + u'=' + entry.value + QStringLiteral("\r\n");
    }
    // A byte-order mark is always added at the front, which decode strips again on reading.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
