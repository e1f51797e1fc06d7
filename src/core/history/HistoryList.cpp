/*
 * Formats history titles for the drop-down and for list rows, and prunes the thumbnail folder
 * against the ids in the history file. The caption and display functions only transform strings.
 * removeUnusedThumbnails reads the lines through HistoryStore and deletes every file whose base
 * name no line names.
 */
#include "history/HistoryList.h"

#include "platform/FolderTree.h"
#include "history/HistoryStore.h"
#include "platform/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

QString historyCaption(const QString &title, bool trimFirst)
{
    QString text = trimFirst ? trimControlAndBlank(title) : title;
    // A 60-character title keeps its first 50 characters, is trimmed again so the cut does not end
    // in blanks, and gets "...", so the caption is at most 54 characters including the leading
    // space.
    if (text.size() > 50)
        text = trimControlAndBlank(text.left(50)) + QStringLiteral("...");
    return u' ' + text;
}

QString displaySafeText(const QString &text, qsizetype maxChars)
{
    QString shown = text.size() > maxChars ? text.left(maxChars) + QStringLiteral("...") : text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        // C0 controls, DEL and the C1 controls are blanked one for one, so the length stays at
        // most maxChars + 3.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        // These are the bidirectional marks, embeddings, overrides and isolates, plus the Unicode
        // line and paragraph separators.
        const bool direction = u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
            || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029;
        if (control || direction)
            c = u' ';
    }
    return shown;
}

void removeUnusedThumbnails(const AppFolders &folders)
{
    QStringList lines;
    if (!HistoryStore(folders).lines(lines))
        return;
    // A missing file also counts as blank: lines() then gives an empty list, and all_of over an
    // empty range is true.
    const bool blank = std::all_of(lines.begin(), lines.end(),
                                   [](const QString &line) { return trimControlAndBlank(line).isEmpty(); });
    if (blank) {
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
        // The id is the text before the first '>', lowercased, so a thumbnail whose name differs
        // only in case is kept; a line without '>' names its whole trimmed text.
        named.insert((marker < 0 ? trimmed : trimmed.left(marker)).toLower());
    }
    // Hidden and system files are listed too, so they are pruned as well; completeBaseName drops
    // only the last suffix.
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!named.contains(file.completeBaseName().toLower()))
            QFile::remove(file.filePath());
    }
}
