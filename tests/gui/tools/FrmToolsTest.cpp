/*
 * Checks the tools window against a scripted ToolActions. The test feeds ToolsReport values to
 * showReport and reads back each row's five columns, the status line, and which buttons are
 * enabled or visible. RecordingActions logs each start request and marks itself running; the test
 * then fires OnProgress and OnFinished by hand, so each stage of an action can be checked between
 * calls. The last test runs the shipped managed actions on real files in a temporary tools folder.
 */
#include "tools/FrmTools.h"

#include "app/AppEnvironment.h"
#include "settings/LanguageFiles.h"
#include "support/TestFolders.h"
#include "tools/ManagedToolActions.h"
#include "widgets/VistaProBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Stands in for the update flows: it notes what it was asked and reports what the test says.
class RecordingActions : public ToolActions {
public:
    // start never reports an outcome; the test must call end to finish the action.
    void start(ToolAction action, const QString &versionInUse) override
    {
        started.append({action, versionInUse});
        running_ = true;
    }
    // offers answers true for every action, so which buttons are enabled depends only on the
    // report and on whether an action is running.
    bool running() const override { return running_; }
    bool offers(ToolAction) const override { return true; }

    // Calls OnProgress synchronously, as a flow would in the middle of an action.
    void progress(const QString &step, qint64 done, qint64 total) { OnProgress(step, done, total); }
    void end(const ToolActionOutcome &outcome)
    {
        // running_ is cleared before OnFinished, so the window already sees no action running when
        // it handles the outcome.
        running_ = false;
        OnFinished(outcome);
    }

    QList<std::pair<ToolAction, QString>> started;

private:
    bool running_ = false;
};

// Builds a ToolStatus field by field. Age 1043 shows as "1043 days", while -1 leaves the age cell
// empty.
ToolStatus status(const char *program, const QString &path, bool managed, const char *version, int age,
                  ToolState state)
{
    return {QString::fromLatin1(program), path, managed, QString::fromLatin1(version), age, state};
}

class ToolsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
        // The window gets a formatter over the loaded texts, the recording actions and false. The
        // test without flows passes nullptr and true instead, and finds the auto-update box
        // checked.
        window = std::make_unique<TFrmTools>(
            [this](const QString &key, const QStringList &arguments) { return texts.format(key, arguments); }, &actions,
            false);
        window->show();
    }

    // Returns the five cell texts of a row, or an empty list when the row does not exist.
    QStringList row(int index) const
    {
        QStringList cells;
        const QTreeWidgetItem *item = window->LstTools->topLevelItem(index);
        for (int column = 0; item && column < 5; ++column)
            cells << item->text(column);
        return cells;
    }

    LanguageTexts texts;
    RecordingActions actions;
    std::unique_ptr<TFrmTools> window;
};

TEST_F(ToolsWindow, ListsMissingOutdatedAndCurrentTools)
{
    EXPECT_EQ(window->windowTitle(), u"Extractor and tools"_qs);
    EXPECT_EQ(window->LblStatus->text(), u"Looking for the tools..."_qs);
    // Update stays disabled until a report has been shown.
    EXPECT_FALSE(window->BtnUpdate->isEnabled());

    // The default ToolStatus in the third slot is listed as Converter, Missing, with every other
    // cell empty.
    ToolsReport outdated{status("yt-dlp", u"/usr/bin/yt-dlp"_qs, false, "2023.03.04", 1043, ToolState::Outdated),
                         status("node", u"/usr/bin/node"_qs, false, "18.19.0", -1, ToolState::TooOld), ToolStatus{}};
    window->showReport(outdated);
    EXPECT_TRUE(window->LblStatus->text().isEmpty());
    EXPECT_EQ(row(0), (QStringList{u"Extractor (yt-dlp)"_qs, u"2023.03.04"_qs, u"1043 days"_qs, u"/usr/bin/yt-dlp"_qs,
                                   u"Outdated"_qs}));
    EXPECT_EQ(row(1), (QStringList{u"JavaScript runtime (node)"_qs, u"18.19.0"_qs, QString(), u"/usr/bin/node"_qs,
                                   u"Too old"_qs}));
    EXPECT_EQ(row(2), (QStringList{u"Converter"_qs, QString(), QString(), QString(), u"Missing"_qs}));
    EXPECT_TRUE(window->BtnUpdate->isEnabled());
    // Install runtime is offered while the runtime is TooOld.
    EXPECT_TRUE(window->BtnInstallRuntime->isVisible());
    EXPECT_TRUE(window->BtnInstallRuntime->isEnabled());

    ToolsReport current{status("yt-dlp", u"/data/tools/yt-dlp"_qs, true, "2026.01.02", 8, ToolState::Ok),
                        status("deno", u"/data/tools/runtime/deno"_qs, true, "2.5.0", -1, ToolState::Ok),
                        status("ffmpeg", u"/usr/bin/ffmpeg"_qs, false, "5.1.6-0+deb12u1", -1, ToolState::Ok)};
    window->showReport(current);
    // A managed tool shows "Vellora's own copy" in place of its path.
    EXPECT_EQ(row(0), (QStringList{u"Extractor (yt-dlp)"_qs, u"2026.01.02"_qs, u"8 days"_qs, u"Vellora's own copy"_qs,
                                   u"Ok"_qs}));
    EXPECT_EQ(row(2).at(4), u"Ok"_qs);
    // A usable runtime exists: installing one is not offered.
    EXPECT_FALSE(window->BtnInstallRuntime->isVisible());
}

TEST_F(ToolsWindow, AnUpdateShowsItsProgressAndAFailureItsReason)
{
    window->showReport(ToolsReport{status("yt-dlp", u"/usr/bin/yt-dlp"_qs, false, "2023.03.04", 1043,
                                          ToolState::Outdated),
                                   {}, {}});
    // From the keyboard: the list has the focus, Tab reaches Update and Space presses it.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), window->LstTools);
    QTest::keyClick(window->LstTools, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->BtnUpdate);
    QTest::keyClick(window->BtnUpdate, Qt::Key_Space);
    ASSERT_EQ(actions.started.size(), 1);
    EXPECT_EQ(actions.started.first().first, ToolAction::UpdateExtractor);
    EXPECT_EQ(actions.started.first().second, u"2023.03.04"_qs);
    EXPECT_FALSE(window->BtnUpdate->isEnabled());
    EXPECT_FALSE(window->BtnRevert->isEnabled());
    EXPECT_TRUE(window->ProgressBar->isVisible());
    // The bar stays a marquee until progress arrives with a total.
    EXPECT_TRUE(window->ProgressBar->Marquee());

    actions.progress(u"download"_qs, 3 * 1024 * 1024, 12 * 1024 * 1024);
    EXPECT_EQ(window->LblStatus->text(), u"download..."_qs);
    EXPECT_FALSE(window->ProgressBar->Marquee());
    // 3 MiB of 12 MiB gives position 25.
    EXPECT_EQ(window->ProgressBar->Position(), 25);

    // A failed outcome puts "step failed: reason" in the status line and resets the bar to 0.
    actions.end({false, false, u"signature"_qs, u"the checksums are not signed by the release key"_qs});
    EXPECT_EQ(window->LblStatus->text(), u"signature failed: the checksums are not signed by the release key"_qs);
    EXPECT_EQ(window->ProgressBar->Position(), 0);
    EXPECT_TRUE(window->BtnUpdate->isEnabled());
}

TEST_F(ToolsWindow, ASuccessfulActionAsksForTheToolsAgain)
{
    int changes = 0;
    window->OnToolsChanged = [&changes] { ++changes; };
    bool keep = false;
    window->OnKeepUpdatedChanged = [&keep](bool value) { keep = value; };
    window->showReport(ToolsReport{status("yt-dlp", u"/data/tools/yt-dlp"_qs, true, "2026.01.02", 8, ToolState::Ok),
                                   {}, {}});

    // With row 1, the runtime row, selected, Revert starts RevertRuntime.
    window->LstTools->setCurrentItem(window->LstTools->topLevelItem(1));
    window->BtnRevert->click();
    ASSERT_EQ(actions.started.size(), 1);
    EXPECT_EQ(actions.started.first().first, ToolAction::RevertRuntime);
    // Success with the second flag set shows "Done." and fires OnToolsChanged once.
    actions.end({true, true, {}, {}});
    EXPECT_EQ(window->LblStatus->text(), u"Done."_qs);
    EXPECT_EQ(changes, 1);

    window->BtnUpdate->click();
    // Success with the second flag clear shows the up-to-date message and does not fire
    // OnToolsChanged.
    actions.end({true, false, {}, {}});
    EXPECT_EQ(window->LblStatus->text(), u"The extractor is up to date."_qs);
    EXPECT_EQ(changes, 1);

    // Ticking the box reports true through OnKeepUpdatedChanged.
    window->ChkAutoUpdate->click();
    EXPECT_TRUE(keep);
}

TEST(ToolsWindowWithoutFlows, ShowsTheReportWithItsButtonsDisabled)
{
    LanguageTexts texts;
    texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
    TFrmTools window([&texts](const QString &key, const QStringList &arguments) { return texts.format(key, arguments); },
                     nullptr, true);
    window.showReport(ToolsReport{});
    EXPECT_TRUE(window.ChkAutoUpdate->isChecked());
    EXPECT_FALSE(window.BtnUpdate->isEnabled());
    EXPECT_FALSE(window.BtnInstallRuntime->isEnabled());
    // With no actions object, the status line says that updating is unavailable and every action
    // button stays disabled.
    EXPECT_EQ(window.LblStatus->text(), u"Updating is not available in this build."_qs);
}

} // namespace

namespace {

// The shipped flows behind the window: Revert swaps the managed extractor with its previous copy,
// and twice returns to the start.
TEST(ManagedToolActions, RevertSwapsTheExtractorWithItsPreviousCopy)
{
    TestFolders world;
    const QString tools = world.root() + u"tools/"_qs;
    // Each script echoes its own name, so the file's contents show which copy currently sits at
    // yt-dlp.
    for (const QString &name : {u"yt-dlp"_qs, u"yt-dlp.previous"_qs}) {
        writeFile(tools + name, "#!/bin/sh\necho " + name.toUtf8() + "\n");
        QFile::setPermissions(tools + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile::setPermissions(tools, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppEnvironment environment;
    environment.toolsFolder = tools;
    const std::unique_ptr<ToolActions> actions = makeManagedToolActions(environment);
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->offers(ToolAction::RevertExtractor));
    std::optional<ToolActionOutcome> ended;
    actions->OnFinished = [&ended](const ToolActionOutcome &outcome) { ended = outcome; };
    // The first revert puts the previous copy in place, and the second brings the original back.
    for (const char *expected : {"yt-dlp.previous", "yt-dlp"}) {
        ended.reset();
        actions->start(ToolAction::RevertExtractor, QString());
        EXPECT_FALSE(ended.has_value()); // never from inside start
        ASSERT_TRUE(waitUntil([&] { return ended.has_value(); }));
        EXPECT_TRUE(ended->ok) << qPrintable(ended->failedStep + u": "_qs + ended->reason);
        EXPECT_EQ(readFile(tools + u"yt-dlp"_qs), QByteArray("#!/bin/sh\necho ") + expected + "\n");
    }
    // A default AppEnvironment yields no actions object.
    EXPECT_FALSE(makeManagedToolActions(AppEnvironment{}));
}

} // namespace
