#include "download/FrmDownloading.h"

#include "settings/LanguageFiles.h"
#include "widgets/VistaProBar.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

void writeProgram(const QString &path, const QByteArray &script)
{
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
        EXPECT_EQ(window->height() - TFrmDownloading::kClientHeight, window->VistaProBar1->y() - 56);
        heightWithCause = window->height();
    }

    bool endedWithCause() const
    {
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

TEST_F(DownloadFailureCause, ConverterLeavingNoFileShowsConverterFailed)
{
    QFile::copy(QStringLiteral(FAKE_EXTRACTOR), host.folders.applicationFolder + u"veraved.e32"_qs);
    writeProgram(host.folders.applicationFolder + u"zedida.d32"_qs,
                 "echo 'ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers' >&2\n"
                 "echo \"$2: Invalid data found when processing input\" >&2\n"
                 "exit 1\n");
    ASSERT_NE(start(u"Clip.mp3"_qs, u"140"_qs), nullptr);
    ASSERT_TRUE(waitUntil([this] { return endedWithCause(); }));

    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Error);
    EXPECT_EQ(window->LblCausa->text(), u"Cause: the converter could not finish the file."_qs);
    EXPECT_EQ(window->LblSolucion->text(), u"Try another format; if it keeps failing, reinstall ffmpeg."_qs);
    expectFailureLinesLaidOut();
}

// What the extractor said is the cause when it names no known failure: it shows whole, wrapped
// over several lines, and a tag in it is shown as written, never rendered.
TEST_F(DownloadFailureCause, AnUnknownErrorIsShownWholeAndAsPlainText)
{
    const QString said = u"unexpected answer <img src=\"/usr/share/pixmaps/debian-logo.png\"><b>from</b> the site: "_qs
        + u"the server closed the stream while the extractor read the player response "_qs.repeated(2);
    writeProgram(host.folders.applicationFolder + u"veraved.e32"_qs,
                 "cat >&2 <<'END'\nERROR: " + said.toUtf8() + "\nEND\nexit 1\n");
    ASSERT_NE(start(u"Clip.mp4"_qs, u"18"_qs), nullptr);
    ASSERT_TRUE(waitUntil([this] { return endedWithCause(); }));

    EXPECT_TRUE(window->LblCausa->text().endsWith(said.trimmed())) << qPrintable(window->LblCausa->text());
    EXPECT_EQ(window->LblCausa->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->LblSolucion->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window->LblCausa->wordWrap());
    EXPECT_GT(window->LblCausa->height(), 2 * window->LblCausa->fontMetrics().lineSpacing());
    expectFailureLinesLaidOut();
}

} // namespace
