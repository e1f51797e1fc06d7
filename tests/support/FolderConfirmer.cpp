// Confirms a download folder the way the download folder dialog does, as whatever user runs it.
// Tests run it dropped to an unprivileged user, where file modes really stop a write.
//   folder_confirmer probe FOLDER           exit 0 when files can be written there, else 1
//   folder_confirmer confirm CONFIG FOLDER  prints "accepted FOLDER" or "refused"
#include "settings/DownloadFolderChoice.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("probe"))
        return folderAcceptsFiles(args[1]) ? 0 : 1;
    if (args.size() != 3 || args[0] != QLatin1String("confirm"))
        return 2;
    const DownloadFolderConfirmation result = confirmDownloadFolder(args[2], ConfigFile(args[1]));
    QTextStream(stdout) << (result.accepted ? QStringLiteral("accepted ") + result.folder : QStringLiteral("refused")) << '\n';
    return 0;
}
