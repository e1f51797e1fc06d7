/*
 * Checks, just before a helper tool runs, that its file is still in the application folder. When
 * it is gone, the user sees the start-up component message and the process ends through std::exit
 * with that tool's code, without unwinding the stack. Callers get a path back only if the file
 * existed at the check.
 */
#include "app/ToolGuard.h"

#include "app/StartupChecks.h"
#include "platform/MessageBoxes.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

QString toolPathOrExit(QWidget *parent, const AppFolders &folders, const QString &fileName, int exitCode)
{
    // Plain concatenation, so applicationFolder must already end with a separator.
    const QString path = folders.applicationFolder + fileName;
    if (!QFileInfo::exists(path)) {
        showMessageBox(parent, {StartupTexts::kComponentCaption, componentMissingMessage(folders.applicationFolder),
                                MessageIcon::Error, MessageButtons::Ok});
        std::exit(exitCode);
    }
    return path;
}

} // namespace

QString extractorPathOrExit(QWidget *parent, const AppFolders &folders)
{
    return toolPathOrExit(parent, folders, kExtractorFileName, ExitCode::kExtractorMissing);
}

QString converterPathOrExit(QWidget *parent, const AppFolders &folders)
{
    return toolPathOrExit(parent, folders, kConverterFileName, ExitCode::kConverterMissing);
}
