// Writes one of the application's files under a fault the test sets up: "--fsize N" first limits
// the files this process may write to N bytes (a full disk), and a test that needs an unwritable
// folder starts it as an unprivileged user. The exit code tells what the writing step reported:
// 0 success, 1 failure, 2 a usage error.
#include "devsupport/TransferToEnd.h"
#include "history/ThumbnailCache.h"
#include "history/HistoryStore.h"
#include "http/HTTPGet.h"
#include "platform/AtomicFile.h"
#include "settings/ConfigFile.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace {

int report(bool ok)
{
    return ok ? 0 : 1;
}

// A transfer into a file, success only when OnDoneFile reports it.
bool fetchInto(const QString &url, const QString &path)
{
    THTTPGet getter;
    bool done = false;
    getter.OnDoneFile = [&done](THTTPGet *, const QString &, qint64) { done = true; };
    getter.UseCache = false;
    getter.URL = url;
    getter.FileName = path;
    return transferToEnd(getter, true) && done;
}

// The analysis's thumbnail: fetched under a temporary name in the thumbnail folder, then put in
// its place.
bool fetchThumbnail(const QString &folder, const QString &imageBase, const QString &videoId)
{
    SiteAddresses sites;
    sites.imageBase = imageBase;
    AppFolders folders;
    folders.thumbnailFolder = folder;
    const QString fetched = folder + QStringLiteral("~fetched.tmp");
    if (!fetchInto(thumbnailUrl(sites, videoId, false), fetched)) {
        QFile::remove(fetched);
        return false;
    }
    return placeFetchedThumbnail(fetched, cachedThumbnailPath(folders, videoId), false).ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() >= 2 && arguments.at(0) == QLatin1String("--fsize")) {
        // A write past the limit then fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = rlim_t(arguments.at(1).toLongLong());
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0)
            return 2;
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty())
        return 2;
    const QString mode = arguments.takeFirst();
    if (mode == QLatin1String("atomic") && arguments.size() == 2)
        return report(writeFileAtomically(arguments.at(0), QByteArray(arguments.at(1).toLongLong(), 'n')).ok);
    if (mode == QLatin1String("config") && arguments.size() == 3) {
        const ConfigFile config(arguments.at(0));
        config.EscribirArchivoConfig(arguments.at(1), arguments.at(2));
        return report(config.LeerArchivoConfig(arguments.at(1)) == arguments.at(2));
    }
    if (mode == QLatin1String("history") && arguments.size() == 3) {
        HistoryStore history(arguments.at(0));
        history.AgregarEnHistorial(arguments.at(1), arguments.at(2));
        const QList<HistoryEntry> entries = history.search(arguments.at(2));
        return report(!entries.isEmpty() && entries.first().id == arguments.at(1));
    }
    if (mode == QLatin1String("thumbnail") && arguments.size() == 3)
        return report(fetchThumbnail(arguments.at(0), arguments.at(1), arguments.at(2)));
    if (mode == QLatin1String("download") && arguments.size() == 2)
        return report(fetchInto(arguments.at(0), arguments.at(1)));
    return 2;
}
