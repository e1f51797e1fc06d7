/*
 * Opens a finished download, shows it in the file manager, or opens a folder. Each step falls back
 * to the next and tells the user through a message box when nothing is left to try. The desktop
 * queries answer later through callbacks. Those callbacks are given the application object as
 * their context and hold the parent in a QPointer, so a parent destroyed meanwhile is passed on as
 * null. The text lookup and site addresses are captured by value, so they outlive the caller.
 */
#include "download/FileActions.h"

#include "download/DownloadTexts.h"
#include "platform/DesktopFiles.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "settings/TextTemplate.h"
#include "sources/SiteAddresses.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

void tellFolderMissing(QWidget *parent, const TextLookup &text)
{
    showMessageBox(parent, {text(DownloadTexts::kFolderMissingCaption), text(DownloadTexts::kFolderMissing),
                            MessageIcon::Warning, MessageButtons::Ok});
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Yes opens the media player page. No lets the user pick an application, and falls back to the
// folder when no choice is made. Any other answer, such as Cancel or closing the box, shows the
// file in its folder.
void askAboutMissingPlayer(QWidget *parent, const QString &path, const TextLookup &text, const SiteAddresses &sites)
{
    // For example, "clip.mkv" gives "MKV". The template gets that, then two paragraph breaks and
    // two line breaks.
    const QString extension = QFileInfo(path).suffix().toUpper();
    const QString message = formatTemplate(text(DownloadTexts::kNoPlayer),
                                           {extension, QStringLiteral("\n\n"), QStringLiteral("\n\n"),
                                            QStringLiteral("\n"), QStringLiteral("\n")});
    const MessageAnswer answer = showMessageBox(
        parent, {text(DownloadTexts::kNoPlayerCaption), message, MessageIcon::Warning, MessageButtons::YesNoCancel});
    if (answer == MessageAnswer::Yes) {
        openWebAddress(sites.mediaPlayerPage);
    } else if (answer == MessageAnswer::No) {
        // The choice can finish after the parent window has gone; QPointer then yields null
        // instead of a dangling widget.
        QPointer<QWidget> owner(parent);
        chooseApplicationFor(path, QCoreApplication::instance(), [owner, path, text](bool answered) {
            if (!answered)
                openFolderOrTell(owner, folderOf(path), text);
        });
    } else {
        showFileInFolder(parent, path, text);
    }
}

} // namespace

// isDir is false both for a missing path and for a path that is a file, so both show the
// folder-missing warning.
void openFolderOrTell(QWidget *parent, const QString &folder, const TextLookup &text)
{
    if (QFileInfo(folder).isDir())
        openLocalPath(folder);
    else
        tellFolderMissing(parent, text);
}

void showFileInFolder(QWidget *parent, const QString &path, const TextLookup &text)
{
    // A vanished file falls back to its folder, or to the warning when the folder has gone too.
    if (!QFileInfo::exists(path))
        return openFolderOrTell(parent, folderOf(path), text);
    QPointer<QWidget> owner(parent);
    showItemInFileManager(path, QCoreApplication::instance(), [owner, path, text](bool answered) {
        if (!answered)
            openFolderOrTell(owner, folderOf(path), text);
    });
}

void playFile(QWidget *parent, const QString &path, const TextLookup &text, const SiteAddresses &sites)
{
    // isFile is also false for a directory, so that case is offered as a missing file.
    if (!QFileInfo(path).isFile()) {
        const MessageAnswer answer =
            showMessageBox(parent, {text(DownloadTexts::kFileMissingCaption), text(DownloadTexts::kFileMissing),
                                    MessageIcon::Warning, MessageButtons::YesNo});
        if (answer == MessageAnswer::Yes)
            openFolderOrTell(parent, folderOf(path), text);
        return;
    }
    QPointer<QWidget> owner(parent);
    // When no default application is found, the user is asked about the missing player. When
    // opening fails anyway, the user is offered the folder.
    findDefaultApplication(path, QCoreApplication::instance(), [owner, path, text, sites](bool found) {
        if (!found)
            return askAboutMissingPlayer(owner, path, text, sites);
        if (openLocalPath(path))
            return;
        const MessageAnswer answer =
            showMessageBox(owner, {text(DownloadTexts::kUnableToPlayCaption), text(DownloadTexts::kUnableToPlay),
                                   MessageIcon::Warning, MessageButtons::YesNo});
        if (answer == MessageAnswer::Yes)
            openFolderOrTell(owner, folderOf(path), text);
    });
}
