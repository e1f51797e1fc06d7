/*
 * Runs a python3 loopback site as a child process and points the test's children at it through two
 * environment variables. The constructor links the tests' extractor plugin under the temporary
 * config folder and writes site.json. It then starts the server with that file's path and reads
 * the port from the server's first output line. Only after that does it set the variables; the
 * destructor stops the server and restores them. setVideo rewrites site.json from videos_, and
 * requests() reads the log file whose path the description names. The free helpers build a browser
 * profile holding one cookie and a one-cue WebVTT subtitle.
 */
#include "support/LoopbackSite.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

const QString kSupportFolder = QStringLiteral(VELLORA_TEST_SUPPORT_DIR);
constexpr int kStartLimitMs = 60000;

} // namespace

LoopbackSite::LoopbackSite()
{
    // The old values are saved before anything changes them; the had flags tell an unset variable
    // from an empty one, so the destructor can unset or restore exactly.
    hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    previousConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    hadSite_ = qEnvironmentVariableIsSet("VELLORA_LOOPBACK_SITE");
    previousSite_ = qgetenv("VELLORA_LOOPBACK_SITE");

    const QString plugins = folder() + QStringLiteral("config/yt-dlp/plugins");
    QDir().mkpath(plugins);
    QFile::link(kSupportFolder + QStringLiteral("/ytdlp_plugin"), plugins + QStringLiteral("/vellora"));
    // Written before the server starts, so site.json already exists when its path is passed as the
    // server's argument.
    writeDescription();

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // On every early return base_ stays empty, so started() is false and neither variable has been
    // changed.
    if (python.isEmpty()) {
        error_ = QStringLiteral("python3 is not installed");
        return;
    }
    // The site's standard error goes to the test's own, while standard output stays readable here
    // for the port line.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(python, {kSupportFolder + QStringLiteral("/loopback_site.py"), folder() + QStringLiteral("site.json")});
    if (!server_.waitForStarted(kStartLimitMs)) {
        error_ = QStringLiteral("the loopback site did not start: ") + server_.errorString();
        return;
    }
    // Loops until a whole line is buffered, or until a wait of up to 60 s returns with nothing
    // more, for example because the site ended.
    while (!server_.canReadLine() && server_.waitForReadyRead(kStartLimitMs)) {
    }
    const QByteArray port = server_.readLine().trimmed();
    // toUShort gives 0 for an empty, non-numeric or out-of-range line, so a site that ended
    // silently counts as a failed start.
    if (port.toUShort() == 0) {
        error_ = QStringLiteral("the loopback site gave no port");
        return;
    }
    base_ = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port);
    // Set only after the port is known, so a failed start never sends children to a site that is
    // not there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder() + QStringLiteral("config")));
    qputenv("VELLORA_LOOPBACK_SITE", base_.toUtf8());
}

LoopbackSite::~LoopbackSite()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.closeWriteChannel(); // the site ends when its input closes
        // The site gets 10 s to end after its input closes; only then is it killed.
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(10000);
        }
    }
    if (hadConfigHome_)
        qputenv("XDG_CONFIG_HOME", previousConfigHome_);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (hadSite_)
        qputenv("VELLORA_LOOPBACK_SITE", previousSite_);
    else
        qunsetenv("VELLORA_LOOPBACK_SITE");
}

void LoopbackSite::setVideo(const QString &videoId, const QJsonObject &video)
{
    // insert replaces any earlier description under the same id.
    videos_.insert(videoId, video);
    writeDescription();
}

void LoopbackSite::writeDescription()
{
    const QJsonObject site{{QStringLiteral("videos"), videos_},
                           {QStringLiteral("requestLog"), folder() + QStringLiteral("requests.log")}};
    // Replaced in one step: the site may be reading it at this moment.
    writeFile(folder() + QStringLiteral("site.json.new"), QJsonDocument(site).toJson());
    // QFile::rename does not overwrite an existing file, so the old description is removed first.
    QFile::remove(folder() + QStringLiteral("site.json"));
    QFile::rename(folder() + QStringLiteral("site.json.new"), folder() + QStringLiteral("site.json"));
}

QStringList LoopbackSite::requests() const
{
    QFile log(folder() + QStringLiteral("requests.log"));
    // Before the first request the log may not exist; that gives an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString LoopbackSite::extractorPath()
{
    // Searched on PATH.
    return QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
}

QString makeFirefoxProfile(const QString &home, const QString &profileFolder, const QString &cookieName,
                           const QString &cookieValue)
{
    const QString root = home + QStringLiteral("/.mozilla/firefox");
    const QString profile = root + u'/' + profileFolder;
    // Returns empty when the profile folder cannot be made.
    if (!QDir().mkpath(profile))
        return {};
    writeFile(root + QStringLiteral("/profiles.ini"),
              "[Install4F96D1932A9F858E]\nDefault=" + profileFolder.toUtf8()
                  + "\n\n[Profile0]\nName=default-release\nIsRelative=1\nPath=" + profileFolder.toUtf8()
                  + "\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n");
    // The columns Firefox's moz_cookies has and the extractor reads.
    const QString script = QStringLiteral(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "c.execute('CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT NOT NULL DEFAULT \"\", "
        "name TEXT, value TEXT, host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER, creationTime INTEGER, "
        "isSecure INTEGER, isHttpOnly INTEGER, inBrowserElement INTEGER DEFAULT 0, sameSite INTEGER DEFAULT 0, "
        "rawSameSite INTEGER DEFAULT 0, schemeMap INTEGER DEFAULT 0)')\n"
        "c.execute('INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, creationTime, isSecure, "
        "isHttpOnly) VALUES (?, ?, ?, \"/\", 4102444800, 1700000000000000, 1700000000000000, 1, 1)', "
        "(sys.argv[2], sys.argv[3], sys.argv[4]))\n"
        "c.commit()\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, profile + QStringLiteral("/cookies.sqlite"),
                                             cookieName, cookieValue, QString::fromLatin1(kServiceCookieDomain)});
    // A timeout, crash or non-zero exit gives empty, although the folder and profiles.ini remain.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {};
    return profile;
}

QByteArray webVttSubtitle(const QString &cueText)
{
    // The cue runs from 0 to 0.9 s.
    return "WEBVTT\n\n00:00:00.000 --> 00:00:00.900\n" + cueText.toUtf8() + "\n";
}
