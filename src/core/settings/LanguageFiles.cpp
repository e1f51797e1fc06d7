/*
 * Finds language files in a folder, reads each one's display name from its INI options section,
 * and loads the texts section of one file into a table keyed by the known key list. Listing reads
 * every matching file in full, up to the size limit, so finding a file by name costs one read per
 * candidate. Loading fills exactly the listed keys, so texts a file adds beyond the list are
 * dropped and missing ones read as empty.
 */
#include "settings/LanguageFiles.h"

#include "platform/AtomicFile.h"
#include "settings/IniDocument.h"
#include "settings/LanguageKeys.h"
#include "settings/TextTemplate.h"

#include <QDir>

namespace {
const QString kOptionsSection = QStringLiteral("OpcionesIdioma");
const QString kNameKey = QStringLiteral("NombreIdioma");
const QString kTextsSection = QStringLiteral("Textos");

} // namespace

QString languageDisplayName(const QString &path)
{
    QByteArray bytes;
    readWholeFile(path, bytes, kLanguageFileSizeLimit);
    return IniDocument::lookup(bytes, kOptionsSection, kNameKey);
}

QList<LanguageFileInfo> listLanguageFiles(const QString &languagesFolder, bool includeHidden)
{
    QDir::Filters filters = QDir::Files | QDir::Readable;
    if (includeHidden)
        filters |= QDir::Hidden | QDir::System;
    const QDir folder(languagesFolder);
    QList<LanguageFileInfo> files;
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, filters, QDir::Unsorted)) {
        const QString path = folder.filePath(name);
        files.append({path, languageDisplayName(path)});
    }
    return files;
}

QString findLanguageFile(const QString &languagesFolder, const QString &displayName)
{
    for (const LanguageFileInfo &file : listLanguageFiles(languagesFolder, true)) {
        // An empty display name never matches, so asking for an empty name returns empty rather
        // than the first unnamed file.
        if (!file.displayName.isEmpty() && file.displayName == displayName)
            return file.path;
    }
    return {};
}

bool LanguageTexts::load(const QString &path)
{
    QByteArray bytes;
    if (!readWholeFile(path, bytes, kLanguageFileSizeLimit))
        return false;
    const QHash<QString, QString> values = IniDocument::parse(bytes).sectionValues(kTextsSection);
    QHash<QString, QString> texts;
    for (const LanguageKey &key : languageKeys())
        texts.insert(key.name, values.value(key.name.toCaseFolded()));
    // The table is swapped in only after a successful read, so a failed load keeps the previous
    // texts.
    texts_ = std::move(texts);
    return true;
}

QString LanguageTexts::format(const QString &key, const QStringList &arguments) const
{
    return formatTemplate(text(key), arguments);
}
