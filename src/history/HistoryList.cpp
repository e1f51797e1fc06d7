/*
 * Builds history captions and removes thumbnail files that no line of the history file still
 * names.
 */
#include "history/HistoryList.h"

#include "app/FolderTree.h"
#include "platform/AtomicFile.h"
#include "platform/TextLines.h"
#include "settings/IniDocument.h"
#include "sources/LinkRecognition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

// The text is cut to 50 characters and then trimmed again, so "..." follows text rather than
// blanks. A leading space is always added, even to an empty title.
QString historyCaption(const QString &title, bool trimFirst)
{
    QString text = trimFirst ? trimControlAndBlank(title) : title;
    if (text.size() > 50)
        text = trimControlAndBlank(text.left(50)) + QStringLiteral("...");
    return u' ' + text;
}

// If the history file exists but cannot be read, the function returns without deleting anything. A
// missing or blank history file deletes the whole thumbnail folder. Otherwise each line's text
// before its first '>' (or the whole line) is a name to keep. It is compared without case against
// each file's complete base name, so a line "abc>…" keeps "ABC.jpg".
void removeUnusedThumbnails(const AppFolders &folders)
{
    const QString historyPath = folders.userDataFolder + QStringLiteral("Historial.vlf");
    QStringList lines;
    if (QFileInfo::exists(historyPath)) {
        QByteArray bytes;
        if (!readWholeFile(historyPath, bytes))
            return;
        const QString text = IniDocument::decode(bytes);
        if (!trimControlAndBlank(text).isEmpty())
            lines = splitLines(text);
    }
    if (lines.isEmpty()) {
        deleteFolderTree(folders.thumbnailFolder);
        return;
    }
    const QDir folder(folders.thumbnailFolder);
    if (!folder.exists())
        return;
    QSet<QString> named;
    for (const QString &line : lines) {
        const QString trimmed = trimControlAndBlank(line);
        const qsizetype marker = trimmed.indexOf(u'>');
        named.insert((marker < 0 ? trimmed : trimmed.left(marker)).toLower());
    }
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!named.contains(file.completeBaseName().toLower()))
            QFile::remove(file.filePath());
    }
}
