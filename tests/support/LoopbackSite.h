#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A video site on 127.0.0.1 that the real yt-dlp reaches through the tests' own extractor
// plugin (support/ytdlp_plugin): the plugin claims the service's watch addresses, on its real
// host and on 127.0.0.1, and asks this site (support/loopback_site.py) for formats, media,
// subtitles and errors. While it lives, children of the test find the plugin
// (XDG_CONFIG_HOME) and the site (VELLORA_LOOPBACK_SITE); both are restored afterwards.
//
// A video is described as loopback_site.py reads it: "title", "requireCookie" ("SID=value":
// the formats only for a request carrying that cookie, the bot check otherwise), "error",
// "formats" ([{"format_id", "ext", "file", "vcodec", "acodec", "width", "height",
// "dropAfter"}]), "subtitles" and "automaticCaptions" ({"en": "/path/en.vtt"}).
class LoopbackSite {
public:
    LoopbackSite();
    ~LoopbackSite();
    LoopbackSite(const LoopbackSite &) = delete;
    LoopbackSite &operator=(const LoopbackSite &) = delete;

    // False when python3 or the site could not be started; the reason is in error().
    bool started() const { return !base_.isEmpty(); }
    const QString &error() const { return error_; }
    // "http://127.0.0.1:PORT": the watch pages are served here too (sites.watchBase).
    const QString &base() const { return base_; }
    // A folder for the test's media and subtitle files; it goes with the site.
    QString folder() const { return dir_.path() + u'/'; }

    // Adds or replaces a video; the site reads its description anew on every request.
    void setVideo(const QString &videoId, const QJsonObject &video);
    // Every request so far: path, Range header, and "cookie" when the video's cookie came along.
    QStringList requests() const;

    // The installed yt-dlp; empty when there is none.
    static QString extractorPath();

private:
    void writeDescription();

    QTemporaryDir dir_;
    QJsonObject videos_;
    QProcess server_;
    QString base_;
    QString error_;
    QByteArray previousConfigHome_;
    QByteArray previousSite_;
    bool hadConfigHome_ = false;
    bool hadSite_ = false;
};

// The service's cookie domain, as a signed-in browser holds its cookies.
inline constexpr char kServiceCookieDomain[] = ".youtube.com";

// A Firefox profile in the home folder, as Firefox leaves it: profiles.ini naming it and a
// cookies.sqlite (made with python3's sqlite3) holding one cookie of the service. Returns the
// profile's folder, or empty when python3 could not make the database.
QString makeFirefoxProfile(const QString &home, const QString &profileFolder, const QString &cookieName,
                           const QString &cookieValue);

// A short WebVTT subtitle with one cue.
QByteArray webVttSubtitle(const QString &cueText);
