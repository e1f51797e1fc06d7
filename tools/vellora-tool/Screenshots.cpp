#include "Screenshots.h"

#include "app/FrmVellora.h"
#include "app/FrmVelloraUi.h"
#include "widgets/Pictures.h"
#include "settings/ProductInfo.h"
#include "help/FrmAbout.h"
#include "app/MessageStrip.h"
#include "diagnosis/FailureTexts.h"
#include "devsupport/LoopbackHttpServer.h"
#include "download/FrmDownloading.h"
#include "history/HistoryDropDown.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "settings/FrmDestinationFolder.h"
#include "settings/LanguageKeys.h"
#include "tools/FrmTools.h"
#include "update/FrmActualizador.h"
#include "widgets/VistaProBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPushButton>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

namespace {

const char kVideoId[] = "dQw4w9WgXcQ";

QByteArray pictureJpeg()
{
    // A 1280x720 gradient with two dark triangles, handed to encodeJpeg at quality 90.
    QImage image(1280, 720, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 720);
    sky.setColorAt(0, QColor(40, 110, 200));
    sky.setColorAt(1, QColor(240, 170, 90));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 70, 60));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({QPoint(0, 720), QPoint(380, 260), QPoint(700, 720)}));
    painter.drawPolygon(QPolygon({QPoint(500, 720), QPoint(900, 330), QPoint(1280, 720)}));
    painter.end();
    return encodeJpeg(image, 90);
}

QByteArray watchPage()
{
    // lengthSeconds 3725 is 1 h 2 min 5 s.
    return QByteArray("<html><head><meta name=\"title\" content=\"Mountains at Dawn &amp; Dusk - 4K Timelapse\">\n"
                      "<meta itemprop=\"interactionCount\" content=\"1234567\">\n"
                      "<meta itemprop=\"datePublished\" content=\"2024-05-03T07:00:00-07:00\">\n"
                      "var ytInitialPlayerResponse = {\"videoDetails\":{\"videoId\":\"")
        + kVideoId + "\",\"lengthSeconds\":\"3725\"}};\n"
        + "<link itemprop=\"thumbnailUrl\" href=\"https://i.ytimg.com/vi/" + kVideoId + "/maxresdefault.jpg\">\n";
}

QString listing()
{
    return QStringLiteral(
        "ID  EXT   RESOLUTION FPS CH |   FILESIZE   TBR PROTO | VCODEC\n"
        "---------------------------------------------------------------------\n"
        "140 m4a   audio only      2 |    3.05MiB  130k https | audio only\n"
        "17  3gp   176x144     12  1 |    1.12MiB   47k https | mp4v.20.3\n"
        "160 mp4   256x144     30    |    1.80MiB   77k https | avc1.4d400c\n"
        "133 mp4   426x240     30    |    3.98MiB  170k https | avc1.4d4015\n"
        "18  mp4   640x360     30  2 |   14.83MiB  633k https | avc1.42001E\n"
        "135 mp4   854x480     30    |   14.55MiB  622k https | avc1.4d401f\n"
        "136 mp4   1280x720    30    |   27.71MiB 1184k https | avc1.4d401f\n"
        "137 mp4   1920x1080   30    |   51.90MiB 2218k https | avc1.640028\n"
        "271 webm  2560x1440   30    |  135.66MiB 5798k https | vp9\n"
        "313 webm  3840x2160   30    |  343.87MiB 14696k https | vp9\n");
}

void settle(int milliseconds)
{
    // Runs a nested event loop for a fixed time so that timers, animations and paints can run
    // meanwhile.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the event loop run until the condition holds, for at most the given time.
void settleUntil(const std::function<bool()> &condition, int milliseconds)
{
    // Checks in 20 ms steps. When the time runs out it just returns, so callers then save whatever
    // is shown. With 10000 ms that is about 500 rounds at most.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < milliseconds)
        settle(20);
}

bool save(QWidget &window, const QString &folder, const QString &name)
{
    // Delivers pending events first so the widget is painted in its latest state before grab.
    // Returns whether writing FOLDER/NAME.png succeeded.
    QCoreApplication::processEvents();
    return window.grab().save(folder + u'/' + name + QStringLiteral(".png"), "PNG");
}

// The download folder dialog, the update check in two of its outcomes and the About box with
// and without its credits, in one language.
bool saveDialogs(const AppEnvironment &environment, const QString &language, const QString &out,
                 const QString &suffix)
{
    LanguageTexts texts;
    // An unreadable language file ends this with false before any picture is saved.
    if (!texts.load(findLanguageFile(environment.folders.languagesFolder, language)))
        return false;
    bool saved = true;

    // A deep path under the documents folder shows how the dialog presents a long destination.
    TFrmDestinationFolder folderDialog(texts, environment.folders.documentsFolder
                                           + QStringLiteral("Vellora Downloads/Holidays 2024/Mountains at Dawn/"),
                                       ConfigFile(environment.folders));
    folderDialog.show();
    settle(50);
    saved &= save(folderDialog, out, QStringLiteral("6-folder") + suffix);

    const UpdateCheckSettings settings{updateDescriptorUrl(environment.sites),
                                       updateDescriptorPath(environment.folders),
                                       versionNumberOf(ProductInfo::kVersion)};
    for (const QString &state : {QStringLiteral("7-update-available"), QStringLiteral("8-update-failed")}) {
        UpdateCheckSettings shown = settings;
        // The second round alters the descriptor address so that the check ends in failure for its
        // picture.
        if (state.endsWith(QLatin1String("failed")))
            shown.descriptorUrl += QStringLiteral(".missing");
        TFrmActualizador updateDialog(texts, shown, ProductInfo::kName, ProductInfo::kYear);
        updateDialog.show();
        updateDialog.activateWindow();
        // Waits at most 200 rounds of 25 ms, about 5 s, for BtnCerrar to become enabled; the
        // picture is saved even if it never does.
        for (int wait = 0; wait < 200 && !updateDialog.BtnCerrar->isEnabled(); ++wait)
            settle(25);
        saved &= save(updateDialog, out, state + suffix);
    }

    TFrmAbout about(texts, environment.sites,
                    {ProductInfo::kName, ProductInfo::kVersion, ProductInfo::kYear,
                     Pictures::applicationIcon().pixmap(64, 64)});
    about.show();
    settle(50);
    saved &= save(about, out, QStringLiteral("9-about") + suffix);
    about.showCredits();
    settle(50);
    saved &= save(about, out, QStringLiteral("10-credits") + suffix);

    // The tools window with an outdated extractor, a runtime too old and a failed update.
    const ToolsTextLookup text = [&texts](const QString &key, const QStringList &arguments) {
        return texts.format(key, arguments);
    };
    // Does nothing on start, never reports running and offers every action, so the window can be
    // shown without running anything.
    struct ShownActions : ToolActions {
        void start(ToolAction, const QString &) override {}
        bool running() const override { return false; }
        bool offers(ToolAction) const override { return true; }
    } actions;
    TFrmTools tools(text, &actions, false);
    tools.showReport(ToolsReport{
        {QStringLiteral("yt-dlp"), QStringLiteral("/usr/bin/yt-dlp"), false, QStringLiteral("2023.03.04"), 1043,
         ToolState::Outdated},
        {QStringLiteral("node"), QStringLiteral("/usr/bin/node"), false, QStringLiteral("18.19.0"), -1, ToolState::TooOld},
        {QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg"), false, QStringLiteral("5.1.6-0+deb12u1"), -1,
         ToolState::Ok}});
    // Calls the actions' OnFinished directly with a failed result, so the shown window carries
    // that failure.
    actions.OnFinished({false, false, QStringLiteral("network"), QStringLiteral("api.github.com could not be reached")});
    tools.show();
    settle(50);
    saved &= save(tools, out, QStringLiteral("11-tools") + suffix);
    return saved;
}

bool makeExecutable(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Fails on an open error or a short write. Permissions become owner read, write and execute
    // only.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

int screenshotsCommand(const QStringList &args)
{
    QTextStream err(stderr);
    // Exit code 2 marks wrong usage; 1 marks a failure while preparing or saving.
    if (args.size() != 1) {
        err << "usage: vellora-tool screenshots OUTDIR\n";
        return 2;
    }
    const QString out = QDir(args.first()).absolutePath();
    QDir().mkpath(out);
    // Everything the run creates lives here and is removed when the command returns.
    QTemporaryDir world;
    const QString root = world.path() + u'/';

    const QString app = root + QStringLiteral("app/");
    QDir().mkpath(app + QStringLiteral("Languages"));
    // Only the English and Spanish language files are copied, matching the two languages shown
    // below.
    for (const char *language : {"English.txt", "Spanish.txt"})
        QFile::copy(QStringLiteral(VELLORA_APP_DIR "/Languages/") + QLatin1String(language),
                    app + QStringLiteral("Languages/") + QLatin1String(language));
    const QString listingPath = root + QStringLiteral("listing.txt");
    QFile listingFile(listingPath);
    if (!listingFile.open(QIODevice::WriteOnly))
        return 1;
    listingFile.write(listing().toUtf8());
    listingFile.close();
    // The stand-in extractor takes a moment, so that the searching state can be seen.
    if (!makeExecutable(app + QStringLiteral("veraved.e32"),
                        "#!/bin/sh\nsleep 1\ncat \"" + QFile::encodeName(listingPath) + "\"\n"))
        return 1;

    LoopbackHttpServer server;
    // The page and the thumbnail are served as whole bodies with status 200. The descriptor comes
    // as INI text under /download/VL.currver.
    server.route("/watch", {200, watchPage()});
    server.route(QByteArray("/vi/") + kVideoId + "/maxresdefault.jpg", {200, pictureJpeg()});
    server.route("/download/VL.currver", {200, "[Info]\r\nAppCurrentVersionNumber=2011200\r\n"
                                               "AppCurrentVersionText=20.1.2.0\r\nAppCurrentYear=2026\r\n"
                                               "AppDownloadLink=https://vellora.quenfield.com/download\r\n"});

    AppEnvironment environment{AppFolders::formed(app, root + QStringLiteral("tmp"), root + QStringLiteral("cache"),
                                                  root + QStringLiteral("config"), root + QStringLiteral("Documents")),
                               OsVersion::current(), SiteAddresses::standard(), ComponentDigests::shipped()};
    // Page, image and update requests go to the loopback server, so the run does not depend on
    // outside hosts.
    environment.sites.watchBase = server.base();
    environment.sites.imageBase = server.base();
    environment.sites.updateBase = server.base();
    // Every message box is answered Ok and every shell request returns true without doing
    // anything. Both are reset after the loop.
    setMessageBoxHandler([](const MessageBoxRequest &) { return MessageAnswer::Ok; });
    setShellHandler([](const QUrl &) { return true; });

    // A second application folder whose extractor fails, for the download window's failure.
    const QString failingApp = root + QStringLiteral("failing/");
    QDir().mkpath(failingApp);
    if (!makeExecutable(failingApp + QStringLiteral("veraved.e32"),
                        "#!/bin/sh\necho 'ERROR: unable to download video data: HTTP Error 404: Not Found' >&2\n"))
        return 1;
    // Differs from the main folders only in the application folder, so only the extractor changes.
    const AppFolders failingFolders = AppFolders::formed(failingApp, root + QStringLiteral("tmp"),
                                                         root + QStringLiteral("cache"), root + QStringLiteral("config"),
                                                         root + QStringLiteral("Documents"));
    // And a third whose extractor reports a download under way and then waits, for the download
    // window in progress.
    const QString progressingApp = root + QStringLiteral("progressing/");
    QDir().mkpath(progressingApp);
    // exec makes sleep replace the shell, so the process still running after the two lines is the
    // sleep itself.
    if (!makeExecutable(progressingApp + QStringLiteral("veraved.e32"),
                        "#!/bin/sh\necho '[download] Destination: Mountains at Dawn.f136.mp4'\n"
                        "echo '[download]  63.4% of   27.71MiB at    3.20MiB/s ETA 00:03'\nexec sleep 60\n"))
        return 1;
    const AppFolders progressingFolders = AppFolders::formed(progressingApp, root + QStringLiteral("tmp"),
                                                             root + QStringLiteral("cache"), root + QStringLiteral("config"),
                                                             root + QStringLiteral("Documents"));

    // Two history entries fill the drop-down saved as 5-history; the second is longer than fifty
    // characters.
    HistoryStore history(environment.folders);
    history.AgregarEnHistorial(QStringLiteral("aaaaaaaaaaa"), QStringLiteral("Learning the piano in 30 days"));
    history.AgregarEnHistorial(QStringLiteral("bbbbbbbbbbb"),
                               QStringLiteral("A very long title that goes on and on well past fifty characters"));

    bool saved = true;
    for (const QString &language : {QStringLiteral("English (English)"), QStringLiteral("Español (Spanish)")}) {
        // The suffix comes from whether the language name contains "English": -en, otherwise -es.
        const QString suffix = language.contains(QStringLiteral("English")) ? QStringLiteral("-en")
                                                                                            : QStringLiteral("-es");
        // A fresh window per language, destroyed at the end of each round.
        TFrmVellora window(environment);
        window.applyLanguage(language);
        window.show();
        settle(50);
        saved &= save(window, out, QStringLiteral("1-start") + suffix);

        QTimer::singleShot(600, &window, [&] { saved &= save(window, out, QStringLiteral("2-analysing") + suffix); });
        window.ui().EdtEnlace->setText(QStringLiteral("https://youtu.be/") + QLatin1String(kVideoId));
        window.analyseLink(window.ui().EdtEnlace->text(), LinkInput::Typed);
        // Waits up to 10 s for the analysis to stop.
        settleUntil([&window] { return !window.analysis().IsRunning(); }, 10000);
        settle(50);
        saved &= save(window, out, QStringLiteral("3-variants") + suffix);

        window.showMessage(window.text(Key::MessagePanel_URLInvalida), 2);
        // Half a second for the message to come into view before the picture.
        settle(500);
        saved &= save(window, out, QStringLiteral("4-message") + suffix);

        // The offline cause is turned into cause and fix texts in the window's language and shown
        // under the warning.
        const FailureExplanation offline = explainFailure({FailureCause::Offline, {}}, {},
                                                          [&window](const QString &key) { return window.text(key); });
        window.messageStrip().showWithCause(window.text(Key::MessagePanel_NoVideoResults), MessageStrip::Warning,
                                            offline.cause, offline.fix);
        // The strip of three lines slides in for longer than a one-line one.
        settleUntil([&window] { return window.ui().displayTimer->isActive(); }, 5000);
        saved &= save(window, out, QStringLiteral("4-message-cause") + suffix);

        window.ui().BtnHistorial->click();
        settle(50);
        saved &= save(window, out, QStringLiteral("5-history") + suffix);
        // Closes the drop-down opened by the click.
        window.historyDropDown().hide();

        saved &= saveDialogs(environment, language, out, suffix);
        // Uses the progressing folders, whose extractor prints one progress line and then sleeps
        // 60 s.
        DownloadWindowHost host;
        host.mainWindow = &window;
        host.folders = progressingFolders;
        host.sites = environment.sites;
        host.text = [&window](const QString &key) { return window.text(key); };
        const DownloadStart progressing{QStringLiteral("Mountains at Dawn & Dusk - 4K Timelapse.mp4"),
                                        root + QStringLiteral("Documents/"), std::nullopt, QStringLiteral("YT"),
                                        QStringLiteral("Mountains at Dawn & Dusk - 4K Timelapse"), QLatin1String(kVideoId),
                                        QString(), QStringLiteral("18"), {}};
        // startDownloadJob may return null, in which case no picture is taken. Otherwise it waits
        // up to 200 × 50 ms = 10 s for the bar to leave 0.
        if (TFrmDownloading *download = TFrmDownloading::startDownloadJob(progressing, host)) {
            for (int wait = 0; wait < 200 && download->VistaProBar1->Position() == 0; ++wait)
                settle(50);
            settle(50);
            saved &= save(*download, out, QStringLiteral("6-download") + suffix);
            download->close();
            // After close, waits up to 10 s for the job to stop. Then deleteLater deletions run
            // now, so the window is gone before the next job starts.
            settleUntil([] { return !TFrmDownloading::jobValues().running; }, 10000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Switches to the folders whose extractor writes an HTTP 404 error line to standard error.
        host.folders = failingFolders;
        const DownloadStart failing{QStringLiteral("Never Gonna Give You Up.mp4"), root + QStringLiteral("Documents/"),
                                    std::nullopt, QStringLiteral("YT"), QStringLiteral("Never Gonna Give You Up"),
                                    QLatin1String(kVideoId), QString(), QStringLiteral("18"), {}};
        if (TFrmDownloading *download = TFrmDownloading::startDownloadJob(failing, host)) {
            // Waits up to 10 s for LblCausa to appear.
            for (int wait = 0; wait < 200 && download->LblCausa->isHidden(); ++wait)
                settle(50);
            saved &= save(*download, out, QStringLiteral("6-download-cause") + suffix);
            download->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Empty handlers put back the default message box and shell behaviour.
    setMessageBoxHandler({});
    setShellHandler({});
    // One failed save is enough to return 1, after every picture has been attempted.
    if (!saved) {
        err << "some pictures could not be written to " << out << '\n';
        return 1;
    }
    QTextStream(stdout) << "pictures written to " << out << '\n';
    return 0;
}
