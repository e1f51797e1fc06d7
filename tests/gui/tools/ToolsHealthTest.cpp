/*
 * Checks how the main window and ToolsHealth deal with the tools they find. Discovery waits for
 * the first paint. An outdated extractor warns once per run and sets the analysis options. The
 * options item and the About dialog show the reported versions. The automatic extractor update
 * follows its setting, a daily interval and running jobs. Each test builds a TestFolders world.
 * The first test also points discovery at a shell script that logs every run, so the test can see
 * whether it was called and when.
 */
#include "app/FrmVellora.h"
#include "app/HelpMenu.h"
#include "help/FrmAbout.h"
#include "tools/FrmTools.h"
#include "tools/ToolSettings.h"
#include "tools/ToolsHealth.h"

#include "support/TestFolders.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A fixed clock for the automatic-update cases. Every lastCheck is set relative to it, so the
// one-day interval is tested without the real time.
const QDateTime kNow(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A report with the extractor marked Outdated and the converter Ok. Tests use it so the tools
// window, the About text and the update logic act on an outdated extractor without running any
// tool.
ToolsReport outdatedReport()
{
    ToolsReport report;
    report.extractor = {u"yt-dlp"_qs, u"/usr/bin/yt-dlp"_qs, false, u"2023.03.04"_qs, 1043, ToolState::Outdated};
    report.converter = {u"ffmpeg"_qs, u"/usr/bin/ffmpeg"_qs, false, u"5.1.6"_qs, -1, ToolState::Ok};
    return report;
}

// A world whose application folder holds the shipped language files, as an installed Vellora's does.
void addLanguages(const TestFolders &world)
{
    // Both language files are copied from the source tree, so the window shows the English strings
    // that the assertions compare against.
    for (const QString &language : {u"English.txt"_qs, u"Spanish.txt"_qs})
        writeFile(world.folders().languagesFolder + language,
                  readFile(QStringLiteral(VELLORA_APP_DIR "/Languages/") + language));
}

// The main window finds its tools only once it has been painted, warns once, and tells the
// analysis how to speak to the extractor it found.
TEST(ToolsHealthInTheMainWindow, DiscoveryStartsAfterTheFirstPaintAndWarnsOnce)
{
    TestFolders world;
    addLanguages(world);
    const QString bin = world.root() + u"bin/"_qs;
    const QString runs = world.root() + u"runs.log"_qs;
    // The fake extractor appends a line to runs.log on every call and prints a version. If
    // runs.log does not exist, the script was never started.
    writeFile(bin + u"yt-dlp"_qs, "#!/bin/sh\necho run >> '" + runs.toUtf8() + "'\necho 2025.10.01\n");
    // Owner read and execute are enough for the shell to run the script from bin/.
    QFile::setPermissions(bin + u"yt-dlp"_qs, QFile::ReadOwner | QFile::ExeOwner);
    // The last two fields put the tools folder and bin/ inside the world, which is where discovery
    // finds this script, as the version check below shows.
    AppEnvironment environment{world.folders(), OsVersion::current(), SiteAddresses::standard(),
                               ComponentDigests::shipped(), world.root() + u"tools/"_qs, bin};
    TFrmVellora window(environment);
    // Pending events run before show(), so discovery that started at construction would have its
    // chance to run and write runs.log.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(runs)); // nothing before the window is painted
    EXPECT_FALSE(window.toolsHealth().report().has_value());

    window.show();
    // Discovery runs the script in the background, so the test polls for the report for up to 30
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return window.toolsHealth().report().has_value(); }, 30000));
    EXPECT_EQ(window.toolsHealth().report()->extractor.version, u"2025.10.01"_qs);
    // For version 2025.10.01 this option is true. After the outdated report below it becomes
    // false, so the option follows each report's extractor version.
    EXPECT_TRUE(window.analysis().ExtractorCommandOptions.skipManifestsByExtractorArgs);
    EXPECT_TRUE(window.ui().PnlMsgs->isVisible());
    EXPECT_EQ(window.ui().LblMensaje->text(),
              u"yt-dlp 2025.10.01 is outdated: update it in Options > Extractor and tools..."_qs);

    // Once per run: a later report with the same trouble says nothing more.
    window.showMessage(u"something else"_qs, 1);
    // The new report has the same outdated-extractor trouble, so the label keeps the message shown
    // just before. The analysis option is still updated.
    window.toolsHealth().setReport(outdatedReport());
    EXPECT_EQ(window.ui().LblMensaje->text(), u"something else"_qs);
    EXPECT_FALSE(window.analysis().ExtractorCommandOptions.skipManifestsByExtractorArgs);
}

// Without the tools folder and bin fields no script is found. The report is set by hand instead,
// so the tools window and About show its versions.
TEST(ToolsHealthInTheMainWindow, TheOptionsItemOpensTheToolsWindowAndAboutListsTheVersions)
{
    TestFolders world;
    addLanguages(world);
    TFrmVellora window(AppEnvironment{world.folders(), OsVersion::current(), SiteAddresses::standard(),
                                      ComponentDigests::shipped()});
    window.show();
    window.toolsHealth().setReport(outdatedReport());
    EXPECT_EQ(window.ui().MnuTools->text(), u"Extractor and tools..."_qs);
    window.ui().MnuTools->trigger();
    TFrmTools *tools = window.toolsHealth().toolsWindow();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->isVisible());
    // Column 1 of the first row holds the extractor's version from the report.
    EXPECT_EQ(tools->LstTools->topLevelItem(0)->text(1), u"2023.03.04"_qs);
    tools->close();

    TFrmAbout *about = window.helpMenu().openAbout();
    ASSERT_NE(about, nullptr);
    const QString credits = about->Memo1->toPlainText();
    // The credits list each tool as name and version, extractor first, after a "Tools in use:"
    // heading.
    EXPECT_TRUE(credits.contains(u"Tools in use:\nyt-dlp 2023.03.04\nffmpeg 5.1.6"_qs)) << qPrintable(credits);
    about->close();
}

// A ToolActions that runs nothing. It records each action it is asked to start and from then on
// reports itself running. It offers every action, so tests can count the requested updates.
class RecordingActions : public ToolActions {
public:
    void start(ToolAction action, const QString &) override
    {
        started.append(action);
        running_ = true;
    }
    bool running() const override { return running_; }
    bool offers(ToolAction) const override { return true; }
    QList<ToolAction> started;
    bool running_ = false;
};

// "Keep the extractor up to date": off unless chosen; when on, one update at start at most once a
// day, never while a job runs.
TEST(ToolsHealthAutomaticUpdate, RunsAtMostOnceADayAndNeverDuringAJob)
{
    TestFolders world;
    // The settings live in the world's user data folder. With no config file, keepExtractorUpdated
    // reads false.
    const ToolSettings settings(world.folders());
    EXPECT_FALSE(settings.keepExtractorUpdated()); // no file: off

    // Each case sets the option and the stored last check; an invalid lastCheck means the update
    // was never checked. It also says whether a job is running and whether one update should
    // start. In the "clock set back" case the stored check lies two days after kNow, and it still
    // counts as due.
    const struct {
        const char *name;
        bool keep;
        QDateTime lastCheck;
        bool jobRunning;
        bool updates;
    } cases[] = {
        {"off", false, {}, false, false},
        {"on, never checked", true, {}, false, true},
        {"on, checked an hour ago", true, kNow.addSecs(-3600), false, false},
        {"on, checked a day ago", true, kNow.addDays(-1), false, true},
        {"on, the clock was set back", true, kNow.addDays(2), false, true},
        {"on, a job runs", true, {}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing Config.vlf clears the last check stored by an earlier case. Without this, an
        // invalid lastCheck would not mean "never checked".
        QFile::remove(world.folders().userDataFolder + u"Config.vlf"_qs);
        settings.setKeepExtractorUpdated(c.keep);
        if (c.lastCheck.isValid())
            settings.setLastAutomaticCheck(c.lastCheck);
        QWidget window;
        auto actions = std::make_unique<RecordingActions>();
        RecordingActions *recorded = actions.get();
        // The actions move into health. recorded keeps a raw pointer that stays valid while health
        // lives, within this loop pass.
        ToolsHealth health(&window, {}, world.folders(), std::move(actions));
        // Now and JobRunning are replaceable hooks. Here they make the decision use kNow and the
        // case's job flag.
        health.Now = [] { return kNow; };
        health.JobRunning = [&c] { return c.jobRunning; };
        health.setReport(outdatedReport());
        // The second setReport shows that a later report in the same run starts no further update:
        // the expected count is 1, not 2.
        health.setReport(outdatedReport());
        EXPECT_EQ(recorded->started.size(), c.updates ? 1 : 0);
        if (c.updates) {
            // A started update stores kNow as the last automatic check.
            EXPECT_EQ(settings.lastAutomaticCheck(), kNow);
        }
    }
}

} // namespace
