// Links given on the command line, to this start or to a later one, reach the main window as
// drops: offscreen, with temporary folders, a loopback server and the fake extractor.
#include "app/OutsideLinks.h"

#include "app/FrmVellora.h"
#include "devsupport/LoopbackHttpServer.h"
#include "history/Thumbnail.h"
#include "platform/MessageBoxes.h"
#include "platform/SingleInstance.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// kVideo is the id every link in these tests carries. kCanonical is what the link field must hold
// once analysed, whether the link came short with a time offset or as a shorts path.
const QString kVideo = u"TypicalVid1"_qs;
const QString kCanonical = u"https://www.youtube.com/watch?v=TypicalVid1"_qs;

class OutsideLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        const AppFolders &folders = world.folders();
        // The extractor file in the application folder is a shell script that passes all its
        // arguments to the fake extractor. It needs owner execute permission, set on the next
        // line, before the window can run it.
        writeFile(folders.applicationFolder + u"veraved.e32"_qs, "#!/bin/sh\nexec \"" FAKE_EXTRACTOR "\" \"$@\"\n");
        QFile::setPermissions(folders.applicationFolder + u"veraved.e32"_qs,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Both language files are copied from the built program's folder so the window finds its
        // texts.
        for (const QString &language : {u"English.txt"_qs, u"Spanish.txt"_qs})
            writeFile(folders.languagesFolder + language,
                      readFile(QStringLiteral(VELLORA_APP_DIR "/Languages/") + language));
        QImage thumbnail(1280, 720, QImage::Format_RGB888);
        thumbnail.fill(Qt::darkGreen);
        // The loopback server answers the watch page with a title holding an escaped ampersand,
        // and the thumbnail path of kVideo with a 1280 by 720 JPEG. The watch and image bases set
        // below point at this server, so no request leaves the machine.
        server.route("/watch", {200, "<meta name=\"title\" content=\"Fish &amp; Chips\">\n"});
        server.route("/vi/TypicalVid1/maxresdefault.jpg", {200, encodeJpeg(thumbnail)});
        environment = {folders, OsVersion::current(), SiteAddresses::standard(), ComponentDigests::shipped()};
        environment.sites.watchBase = server.base();
        environment.sites.imageBase = server.base();
        // Every message box is answered Ok without being shown, and its caption is kept in boxes
        // so a test can check that none appeared.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            boxes << request.caption;
            return MessageAnswer::Ok;
        });

        window = std::make_unique<TFrmVellora>(environment);
        window->show();
        // One pass of the event loop lets the shown window settle before a test acts on it.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The window is destroyed while this fixture's handler is still set, so a box raised
        // during its destruction still goes to the handler that captures this.
        window.reset();
        setMessageBoxHandler({});
    }

    // The analysis counts as done when the window holds kVideo as its current id, shows the video
    // panel and has the analyse button enabled again.
    bool analysed() const
    {
        return window->currentVideoId == kVideo && window->ui().PnlVideo->isVisible() && window->ui().BtnAnalizar->isEnabled();
    }

    QString runtimeFolder() const { return world.root() + u"run/"_qs; }

    TestFolders world;
    LoopbackHttpServer server;
    AppEnvironment environment;
    QStringList boxes;
    std::unique_ptr<TFrmVellora> window;
};

TEST_F(OutsideLinks, LinkOfALaterStartIsAnalysedByTheRunningWindow)
{
    SingleInstance running(runtimeFolder());
    // The first acquire claims the instance. takeOutsideLinks then connects links of later starts
    // to the window; the empty link means this start brought none.
    ASSERT_EQ(running.acquire(), SingleInstance::Outcome::First);
    takeOutsideLinks(running, *window, QString());
    window->showMinimized();
    // Minimising the window first lets the test see that the signal of a later start brings it
    // forward again.
    running.OnSignal = [this] { window->bringForward(); };

    SingleInstance later(runtimeFolder());
    // The later start finds the running one and hands over its link instead of running. The time
    // offset is dropped, since the link field ends up as kCanonical.
    EXPECT_EQ(later.acquire(u"https://youtu.be/TypicalVid1?t=4"_qs), SingleInstance::Outcome::AnotherRuns);
    EXPECT_TRUE(waitUntil([this] { return analysed(); }));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->ui().EdtEnlace->text(), kCanonical);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(OutsideLinks, LinkOfThisStartIsAnalysedOnceTheLoopRuns)
{
    SingleInstance running(runtimeFolder());
    ASSERT_EQ(running.acquire(u"https://www.youtube.com/shorts/TypicalVid1"_qs), SingleInstance::Outcome::First);
    takeOutsideLinks(running, *window, u"https://www.youtube.com/shorts/TypicalVid1"_qs);
    // The link of this start is not analysed inside takeOutsideLinks. The id stays empty until the
    // event loop runs, which happens inside waitUntil.
    EXPECT_TRUE(window->currentVideoId.isEmpty());
    EXPECT_TRUE(waitUntil([this] { return analysed(); }));
    EXPECT_EQ(window->ui().EdtEnlace->text(), kCanonical);
}

// A later start that signals while the session ends (a termination signal, a log-off) neither
// shows the window again nor starts an analysis: the program must still come to its end.
TEST_F(OutsideLinks, ALaterStartWhileTheSessionEndsLeavesTheWindowClosed)
{
    SingleInstance running(runtimeFolder());
    ASSERT_EQ(running.acquire(), SingleInstance::Outcome::First);
    takeOutsideLinks(running, *window, QString());
    running.OnSignal = [this] { window->bringForward(); };
    // endSession hides the window as a log-off would, and the link of the later start arrives
    // after this.
    window->endSession();
    ASSERT_FALSE(window->isVisible());

    // Once the link has arrived, a queued call after its own queued analysis marks the end.
    bool linkHandled = false;
    // The installed link handler is kept and wrapped. After it runs, a queued call sets
    // linkHandled; because queued calls run in order, this happens after any analysis the handler
    // queued.
    const auto takeLink = running.OnLink;
    running.OnLink = [&](const QString &link) {
        takeLink(link);
        QMetaObject::invokeMethod(window.get(), [&linkHandled] { linkHandled = true; }, Qt::QueuedConnection);
    };

    SingleInstance later(runtimeFolder());
    EXPECT_EQ(later.acquire(u"https://youtu.be/TypicalVid1"_qs), SingleInstance::Outcome::AnotherRuns);
    ASSERT_TRUE(waitUntil([&linkHandled] { return linkHandled; }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->currentVideoId.isEmpty());
    // No watch page request reached the server, so no analysis began.
    EXPECT_EQ(server.requests("/watch"), 0);
}

TEST_F(OutsideLinks, RefusedSilentlyLikeADrop)
{
    // Text that is no video link changes nothing and says nothing.
    window->analyseLinkFromOutside(u"just words"_qs);
    EXPECT_TRUE(window->currentVideoId.isEmpty());
    EXPECT_TRUE(window->ui().LblMensaje->text().isEmpty());
    EXPECT_EQ(server.requests("/watch"), 0);

    // While an analysis runs, another link is not taken.
    bool refusedWhileBusy = false;
    // The zero timer fires once the analysis below has started and the event loop turns, while the
    // analyse button is disabled. The link given then must be refused, which shows as the button
    // still being disabled right after the call.
    QTimer::singleShot(0, window.get(), [this, &refusedWhileBusy] {
        window->analyseLinkFromOutside(u"https://youtu.be/OtherVideo1"_qs);
        refusedWhileBusy = !window->ui().BtnAnalizar->isEnabled();
    });
    window->analyseLink(kCanonical, LinkInput::Typed);
    EXPECT_TRUE(waitUntil([this] { return analysed(); }));
    EXPECT_TRUE(refusedWhileBusy);
    EXPECT_EQ(window->ui().EdtEnlace->text(), kCanonical);
    // Exactly one page request was made: the refused link caused none.
    EXPECT_EQ(server.requests("/watch"), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
