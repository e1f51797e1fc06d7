// A failed analysis tells why: the real extractor is asked about a video on a site that cannot
// be reached, and the message strip carries the cause after its headline.
#include "app/FrmVellora.h"

#include "app/FrmVelloraUi.h"
#include "platform/MessageBoxes.h"
#include "settings/LanguageFiles.h"
#include "support/TestFolders.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(AnalysisFailureCause, OfflineAnalysisShowsTheOfflineCause)
{
    const QString extractor = QStandardPaths::findExecutable(u"yt-dlp"_qs);
    if (extractor.isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true"_qs)
            FAIL() << "yt-dlp is not installed";
        GTEST_SKIP() << "yt-dlp is not installed";
    }
    TestFolders world;
    const AppFolders &folders = world.folders();
    writeFile(folders.applicationFolder + u"veraved.e32"_qs, "#!/bin/sh\nexec \"" + extractor.toUtf8() + "\" \"$@\"\n");
    QFile::setPermissions(folders.applicationFolder + u"veraved.e32"_qs,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString &language : {u"English.txt"_qs, u"Spanish.txt"_qs})
        writeFile(folders.languagesFolder + language, readFile(QStringLiteral(VELLORA_APP_DIR "/Languages/") + language));
    AppEnvironment environment{folders, OsVersion::current(), SiteAddresses::standard(), ComponentDigests::shipped()};
    // A name under the reserved .invalid domain never resolves.
    environment.sites.watchBase = u"http://video.vellora-test.invalid"_qs;
    environment.sites.imageBase = u"http://images.vellora-test.invalid"_qs;
    setMessageBoxHandler([](const MessageBoxRequest &) { return MessageAnswer::Ok; });

    LanguageTexts english;
    ASSERT_TRUE(english.load(folders.languagesFolder + u"English.txt"_qs));
    const QString headline = english.text(u"MessagePanel_NoVideoResults"_qs);
    const QString cause = u"Cause: the video site could not be reached."_qs;
    const QString fix = u"Check your internet connection, then try again."_qs;
    {
        TFrmVellora window(environment);
        window.show();
        window.runAnalysis(VideoRef{VideoRef::kMainService, u"TypicalVid1"_qs});
        const FrmVelloraUi &ui = window.ui();
        ASSERT_TRUE(waitUntil([&] { return ui.LblMensaje->text().contains(cause); }, 60000))
            << qPrintable(ui.LblMensaje->text());

        // Headline, cause and fix, each whole on a line of its own.
        EXPECT_EQ(ui.LblMensaje->text(), headline + u'\n' + cause + u'\n' + fix);
        EXPECT_EQ(ui.displayTimer->interval(), 8000);
        EXPECT_TRUE(ui.PnlMsgs->isVisible());

        // A plain message afterwards is back to its own time and carries no cause.
        window.showMessage(u"plain"_qs, 1);
        EXPECT_EQ(ui.displayTimer->interval(), 4000);
        EXPECT_EQ(ui.LblMensaje->text(), u"plain"_qs);
    }
    setMessageBoxHandler({});
}

} // namespace
