/*
 * Checks what the download window shows when a job fails: a cause line and a fix line under the
 * heading, the progress bar moved below them, and a button. Each test writes shell scripts as the
 * extractor and converter in a temporary application folder. It then starts a job through
 * startDownloadJob with the English texts and waits until the job has ended with a cause shown.
 * Closing the window schedules its deletion; sending the posted DeferredDelete events completes
 * it, and the fixture's QPointer then turns null.
 */
#include "download/FrmDownloading.h"

#include "settings/LanguageFiles.h"
#include "widgets/VistaProBar.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

void writeProgram(const QString &path, const QByteArray &script)
{
    // Adds the sh first line, then sets owner execute on top of the permissions the file already
    // has.
    writeFile(path, "#!/bin/sh\n" + script);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

class DownloadFailureCause : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt")));
        host.folders = world.folders();
        host.sites = SiteAddresses::standard();
        // Window texts come from English.txt by key, so expected strings can be taken from the
        // same file.
        host.text = [this](const QString &key) { return texts.text(key); };
    }

    void TearDown() override
    {
        if (window) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(window.isNull());
    }

    TFrmDownloading *start(const QString &fileName, const QString &videoSource)
    {
        // In the cases here, an .mp4 name with source 18 is handled by the extractor alone, while
        // an .mp3 name with source 140 also passes through the converter.
        const DownloadStart values{fileName, world.root() + u"Downloads/"_qs, std::nullopt, u"YT"_qs, u"Clip"_qs,
                                   u"aqz-KE-bpKQ"_qs, QString(), videoSource, {}};
        window = TFrmDownloading::startDownloadJob(values, host);
        return window;
    }

    // Cause, fix, bar and buttons one under the other, each tall enough for its wrapped text.
    void expectFailureLinesLaidOut()
    {
        QLabel *cause = window->LblCausa;
        QLabel *fix = window->LblSolucion;
        EXPECT_GE(cause->height(), cause->heightForWidth(cause->width()));
        EXPECT_GE(fix->height(), fix->heightForWidth(fix->width()));
        EXPECT_FALSE(fix->isHidden());
        EXPECT_LT(window->Label2->geometry().bottom(), cause->geometry().top());
        EXPECT_LT(cause->geometry().bottom(), fix->geometry().top());
        EXPECT_LT(fix->geometry().bottom(), window->VistaProBar1->geometry().top());
        EXPECT_LE(window->Panel1->geometry().bottom(), window->BtnOpen->geometry().top());
        EXPECT_LE(window->BtnOpen->geometry().bottom(), window->height());
        // The window grows by exactly as much as the bar moved below its resting y of 56; without
        // failure lines its height is kClientHeight.
        EXPECT_EQ(window->height() - TFrmDownloading::kClientHeight, window->VistaProBar1->y() - 56);
        // Kept so that a retry which fails again can be checked to return to the same height.
        heightWithCause = window->height();
    }

    bool endedWithCause() const
    {
        // A null window counts as not ended.
        return window && window->job().state() == DownloadJobState::Ended && !window->LblCausa->isHidden();
    }

    TestFolders world;
    LanguageTexts texts;
    DownloadWindowHost host;
    QPointer<TFrmDownloading> window;
    int heightWithCause = 0;
};

TEST_F(DownloadFailureCause, MissingVideoShowsNotFoundWithRetry)
{
    // The script prints two progress lines, then a 404 error on standard error, and fails.
    writeProgram(host.folders.applicationFolder + u"veraved.e32"_qs,
                 "echo '[youtube] aqz-KE-bpKQ: Downloading webpage'\n"
                 "echo '[info] aqz-KE-bpKQ: Downloading 1 format(s): 18'\n"
                 "echo 'ERROR: unable to download video data: HTTP Error 404: Not Found' >&2\n"
                 "exit 1\n");
    ASSERT_NE(start(u"Clip.mp4"_qs, u"18"_qs), nullptr);
    ASSERT_TRUE(waitUntil([this] { return endedWithCause(); }));

    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Error);
    EXPECT_EQ(window->LblCausa->text(), u"Cause: the video does not exist or was removed."_qs);
    EXPECT_EQ(window->Label2->text(), texts.text(u"Str_DownloadError2"_qs));
    EXPECT_EQ(window->LblSolucion->text(), u"Check the link; the video may have been deleted."_qs);
    EXPECT_EQ(window->BtnOpen->text(), texts.text(u"BtnOpen_Caption3"_qs));
    expectFailureLinesLaidOut();

    // Trying again takes the cause away until the new attempt has failed too.
    window->BtnOpen->click();
    EXPECT_TRUE(window->LblCausa->isHidden());
    EXPECT_EQ(window->height(), TFrmDownloading::kClientHeight);
    EXPECT_TRUE(window->LblSolucion->isHidden());
    EXPECT_EQ(window->VistaProBar1->y(), 56);
    ASSERT_TRUE(waitUntil([this] { return endedWithCause(); }));
    EXPECT_EQ(window->height(), heightWithCause);
}

// The cause names the step that failed, and only an extractor that failed by itself, for a reason
// its error does not name, is run again with "--simulate" to hear more.
TEST_F(DownloadFailureCause, TheCauseNamesTheStepThatFailed)
{
    // fake runs the fake extractor with the script's own arguments, for cases where the extractor
    // must succeed or end in a set way.
    const QByteArray fake = "exec '" FAKE_EXTRACTOR "' \"$@\"\n";
    const struct {
        const char *name;
        QByteArray extractor;
        QByteArray converter;
        QString fileName;
        QString videoSource;
        int stallSeconds;
        QString cause;
        QString fix;
        // Whether the extractor log must show a --simulate run; set only where the error names no
        // known reason.
        bool diagnosisRun = false;
    } cases[] = {
        {"extractor's own unknown error", "echo 'ERROR: the site answered in a way never seen before' >&2\nexit 1\n",
         "exit 1\n", u"Clip.mp4"_qs, u"18"_qs, 0, u"Cause: the site answered in a way never seen before"_qs,
         u"Try again later; if it keeps failing, update yt-dlp (in use: unknown version)."_qs, true},
        {"extractor error line",
         "echo '[download] Destination: x'\necho 'ERROR: unable to download video data: HTTP Error 404: Not Found' >&2\n"
         "exit 1\n",
         "exit 1\n", u"Clip.mp4"_qs, u"18"_qs, 0, u"Cause: the video does not exist or was removed."_qs,
         u"Check the link; the video may have been deleted."_qs},
        {"extractor's exit status alone", "echo '[download]   3.2% of 1.94MiB at 52.49KiB/s ETA 00:36'\nexit 1\n",
         "exit 1\n", u"Clip.mp4"_qs, u"18"_qs, 0,
         u"Cause: the extractor ended with exit code 1 without giving a reason."_qs,
         u"Try again later; if it keeps failing, update yt-dlp (in use: unknown version)."_qs, true},
        {"extractor killed", "export FAKE_EXTRACTOR_END=kill FAKE_EXTRACTOR_STEPS=8\n" + fake, "exit 1\n", u"Clip.mp4"_qs,
         u"18"_qs, 0,
         u"Cause: the extractor was ended by signal 9 (SIGKILL); the system may have run out of memory."_qs,
         u"Close programs you do not need, then try again."_qs},
        // The download folder's name is taken by a file.
        {"placement failed", fake, "exit 1\n", u"Clip.mp4"_qs, u"18"_qs, 0,
         u"Cause: the finished file could not be placed in the download folder: Not a directory."_qs,
         u"Check the download folder, then try again."_qs},
        {"converter's reason", fake,
         "echo 'ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers' >&2\n"
         "echo 'Video.mp3: Invalid data found when processing input' >&2\nexit 1\n",
         u"Clip.mp3"_qs, u"140"_qs, 0,
         u"Cause: the converter could not finish the file: Video.mp3: Invalid data found when processing input"_qs,
         u"Try another format; if it keeps failing, reinstall ffmpeg."_qs},
        {"converter killed", fake, "kill -TERM $$\n", u"Clip.mp3"_qs, u"140"_qs, 0,
         u"Cause: the converter was ended by signal 15 (SIGTERM)."_qs,
         u"Close programs you do not need, then try again."_qs},
        {"converter stalled", fake, "sleep 600 &\nwait\n", u"Clip.mp3"_qs, u"140"_qs, 2,
         u"Cause: the converter did nothing for 2 seconds and was stopped."_qs,
         u"Check that the disk or network share of the download folder responds, then try again."_qs},
    };
    // Each extractor run appends its arguments to this log, so the test can see whether a
    // --simulate run followed.
    const QString log = world.root() + u"extractor-runs.txt"_qs;
    const QString downloads = world.root() + u"Downloads"_qs;
    for (const auto &c : cases) {
        QFile::remove(log);
        // In the placement case a file takes the download folder's name, so placing the finished
        // file fails with Not a directory. The file is removed after that case.
        const bool folderTaken = qstrcmp(c.name, "placement failed") == 0;
        if (folderTaken) {
            QDir(downloads).removeRecursively();
            writeFile(downloads, "not a folder");
        }
        writeProgram(host.folders.applicationFolder + u"veraved.e32"_qs,
                     "echo \"$*\" >> '" + log.toUtf8() + "'\n" + c.extractor);
        writeProgram(host.folders.applicationFolder + u"zedida.d32"_qs, c.converter);
        ASSERT_NE(start(c.fileName, c.videoSource), nullptr) << c.name;
        // The stall limit is lowered to 2 seconds right after the start, so the converter's
        // 600-second sleep ends the case within seconds.
        if (c.stallSeconds > 0)
            window->job().converterStallSeconds = c.stallSeconds;
        ASSERT_TRUE(waitUntil([this] { return endedWithCause(); }, 60000)) << c.name;
        EXPECT_EQ(window->job().outcome(), DownloadOutcome::Error) << c.name;
        EXPECT_EQ(window->LblCausa->text(), c.cause) << c.name;
        EXPECT_EQ(window->LblSolucion->text(), c.fix) << c.name;
        expectFailureLinesLaidOut();
        EXPECT_EQ(readFile(log).contains("--simulate"), c.diagnosisRun) << c.name;
        if (folderTaken)
            QFile::remove(downloads);
        // Each case's window is closed and deleted before the next, so start creates a fresh one.
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window.isNull()) << c.name;
    }
}

// What the extractor said is the cause when it names no known failure: it shows whole, wrapped
// over several lines, and a tag in it is shown as written, never rendered.
TEST_F(DownloadFailureCause, AnUnknownErrorIsShownWholeAndAsPlainText)
{
    // The text holds HTML tags and a sentence repeated often enough to wrap; the label must show
    // all of it verbatim.
    const QString said = u"unexpected answer <img src=\"/usr/share/pixmaps/debian-logo.png\"><b>from</b> the site: "_qs
        + u"the server closed the stream while the extractor read the player response "_qs.repeated(2);
    writeProgram(host.folders.applicationFolder + u"veraved.e32"_qs,
                 "cat >&2 <<'END'\nERROR: " + said.toUtf8() + "\nEND\nexit 1\n");
    ASSERT_NE(start(u"Clip.mp4"_qs, u"18"_qs), nullptr);
    ASSERT_TRUE(waitUntil([this] { return endedWithCause(); }));

    // Only the end is compared because the label puts a prefix before the text. trimmed drops the
    // trailing space left by the repetition.
    EXPECT_TRUE(window->LblCausa->text().endsWith(said.trimmed())) << qPrintable(window->LblCausa->text());
    EXPECT_EQ(window->LblCausa->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->LblSolucion->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window->LblCausa->wordWrap());
    // A height of more than two line spacings shows the text wrapped over at least three lines.
    EXPECT_GT(window->LblCausa->height(), 2 * window->LblCausa->fontMetrics().lineSpacing());
    expectFailureLinesLaidOut();
}

} // namespace
