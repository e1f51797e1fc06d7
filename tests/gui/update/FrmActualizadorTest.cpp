// The update check dialog offscreen against a loopback update server.
#include "update/FrmActualizador.h"

#include "devsupport/LoopbackHttpServer.h"
#include "platform/Shell.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

// The path where the loopback server serves the descriptor. Every route and every request count
// uses it.
const QByteArray kPath = "/download/VL.currver";

// Builds the descriptor as an [Info] section with CRLF line ends. With the current number 2011119
// from the settings, the same number is up to date and 2011120 is newer. The link argument lets
// tests supply other download links.
QByteArray descriptor(const QByteArray &number, const QByteArray &link = "https://vellora.example/get")
{
    return "[Info]\r\nAppCurrentVersionNumber=" + number
        + "\r\nAppCurrentVersionText=20.1.2.0\r\nAppCurrentYear=2026\r\nAppDownloadLink=" + link + "\r\n";
}

class UpdateDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English texts let the assertions match the English status strings.
        texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
        SiteAddresses sites;
        sites.updateBase = server.base();
        // The descriptor is fetched from the loopback server and saved under the world's folders.
        // The current version number is 2011119.
        settings = {updateDescriptorUrl(sites), updateDescriptorPath(world.folders()), 2011119};
        // Clicked links are recorded in opened instead of reaching the desktop. TearDown clears
        // the handler because the lambda captures this fixture.
        setShellHandler([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override { setShellHandler({}); }

    // Opens the dialog as the menu does and waits until its check has ended.
    void openAndWait()
    {
        // WA_DeleteOnClose deletes the dialog when it closes. The QPointer then turns null, which
        // tests wait on.
        dialog = new TFrmActualizador(texts, settings, QStringLiteral("Vellora"), QStringLiteral("2025"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        dialog->activateWindow();
        // Close becomes enabled only when the check has ended, so it marks the end of the check.
        ASSERT_TRUE(waitUntil([this] { return dialog->BtnCerrar->isEnabled(); }, 20000));
    }

    QString descriptorPath() const { return settings.descriptorPath; }

    TestFolders world;
    LoopbackHttpServer server;
    LanguageTexts texts;
    UpdateCheckSettings settings;
    // A QPointer, so a dialog deleted on close reads as null rather than dangling.
    QPointer<TFrmActualizador> dialog;
    QStringList opened;
};

TEST_F(UpdateDialog, OpensCheckingWithCloseDisabled)
{
    // The descriptor is about 139 bytes. Sent in 10-byte pieces 100 ms apart, it takes about 1.3
    // seconds, which leaves time to see the checking state.
    HttpRoute slow{200, descriptor("2011119")};
    slow.pieceSize = 10;
    slow.pieceDelayMs = 100;
    server.route(kPath, slow);
    auto *checking = new TFrmActualizador(texts, settings, QStringLiteral("Vellora"), QStringLiteral("2025"));
    checking->setAttribute(Qt::WA_DeleteOnClose);
    dialog = checking;
    // Before open() the title is built from the application name, the status is empty and Close is
    // disabled. The check starts only after opening.
    EXPECT_EQ(checking->windowTitle(), QStringLiteral("Vellora Update"));
    EXPECT_TRUE(checking->LblEstado->text().isEmpty());
    EXPECT_FALSE(checking->BtnCerrar->isEnabled());

    checking->open();
    checking->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return checking->IsChecking(); }));

    EXPECT_EQ(checking->LblEstado->text(), QStringLiteral("Checking for updates..."));
    EXPECT_FALSE(checking->BtnCerrar->isEnabled());
    EXPECT_FALSE(checking->BtnDescargar->isVisible());
    EXPECT_TRUE(waitUntil([&] { return checking->BtnCerrar->isEnabled(); }, 20000));
    checking->close();
}

TEST_F(UpdateDialog, TheSameVersionIsUpToDate)
{
    server.route(kPath, {200, descriptor("2011119")});
    openAndWait();

    EXPECT_EQ(dialog->LblEstado->text(), QStringLiteral("Vellora 2025 is up to date."));
    EXPECT_FALSE(dialog->BtnDescargar->isVisible());
    EXPECT_TRUE(dialog->BtnCerrar->hasFocus());
    // After a completed check the downloaded descriptor file is gone.
    EXPECT_FALSE(QFileInfo::exists(descriptorPath()));
    dialog->BtnCerrar->click();
    EXPECT_TRUE(waitUntil([this] { return dialog.isNull(); }));
}

TEST_F(UpdateDialog, ANewerVersionOffersItsDownloadPage)
{
    server.route(kPath, {200, descriptor("2011120")});
    openAndWait();

    // The message uses the year and version text from the descriptor, not the ones the dialog was
    // given.
    EXPECT_EQ(dialog->LblEstado->text(), QStringLiteral("Vellora 2026 version 20.1.2.0 is available."));
    ASSERT_TRUE(dialog->BtnDescargar->isVisible());
    EXPECT_TRUE(dialog->BtnDescargar->hasFocus());
    // The tooltip is HTML, so it is turned into plain text before comparing with the link.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(dialog->BtnDescargar->toolTip()).toPlainText(),
              QStringLiteral("https://vellora.example/get"));

    dialog->BtnDescargar->click();

    // Clicking Download passes the link to the shell handler exactly once and closes the dialog.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://vellora.example/get")});
    EXPECT_TRUE(waitUntil([this] { return dialog.isNull(); }));
}

TEST_F(UpdateDialog, UnusableDescriptorsCouldNotBeChecked)
{
    const struct {
        const char *name;
        HttpRoute route;
    } cases[] = {
        {"missing year", {200, "[Info]\r\nAppCurrentVersionNumber=2011120\r\nAppCurrentVersionText=x\r\n"
                               "AppDownloadLink=https://vellora.example/get\r\n"}},
        {"number that is not an integer", {200, descriptor("2011120b")}},
        {"server error", {500, "oops"}},
    };
    // The fixture is shared across cases. The route is replaced each round, and the dialog must be
    // deleted before the next openAndWait reassigns the pointer.
    for (const auto &c : cases) {
        server.route(kPath, c.route);
        openAndWait();
        EXPECT_EQ(dialog->LblEstado->text(), QStringLiteral("Could not check for updates. Please try again later."))
            << c.name;
        EXPECT_FALSE(dialog->BtnDescargar->isVisible()) << c.name;
        EXPECT_TRUE(dialog->BtnCerrar->isEnabled()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(descriptorPath())) << c.name;
        dialog->close();
        ASSERT_TRUE(waitUntil([this] { return dialog.isNull(); }));
    }
}

TEST_F(UpdateDialog, AnUnreachableServerCouldNotBeChecked)
{
    // A server created and destroyed at once yields a loopback base address with nothing
    // listening, so the fetch fails to connect.
    LoopbackHttpServer *gone = new LoopbackHttpServer;
    SiteAddresses sites;
    sites.updateBase = gone->base();
    delete gone;
    settings.descriptorUrl = updateDescriptorUrl(sites);

    openAndWait();

    EXPECT_EQ(dialog->LblEstado->text(), QStringLiteral("Could not check for updates. Please try again later."));
    EXPECT_FALSE(dialog->BtnDescargar->isVisible());
    dialog->close();
}

TEST_F(UpdateDialog, AHostileDownloadLinkIsNotOffered)
{
    // None of these links is a web address. The newer version is still announced, but Download
    // stays hidden and Close takes focus, so Return closes the dialog and nothing is opened.
    for (const QByteArray &link : {QByteArray("file:///etc/passwd"), QByteArray("javascript:alert(1)"),
                                  QByteArray("/usr/bin/xterm")}) {
        server.route(kPath, {200, descriptor("2011120", link)});
        openAndWait();
        EXPECT_EQ(dialog->LblEstado->text(), QStringLiteral("Vellora 2026 version 20.1.2.0 is available.")) << link.constData();
        EXPECT_FALSE(dialog->BtnDescargar->isVisible()) << link.constData();
        EXPECT_TRUE(dialog->BtnCerrar->hasFocus()) << link.constData();
        QTest::keyClick(dialog, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([this] { return dialog.isNull(); }));
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateDialog, ActivatingTheDialogAgainRepeatsTheCheck)
{
    server.route(kPath, {200, descriptor("2011119")});
    openAndWait();
    // requests counts the hits on kPath so far.
    ASSERT_EQ(server.requests(kPath), 1);
    server.route(kPath, {200, descriptor("2011120")});

    // Another window takes activation first, so activating the dialog again is a new activation.
    // That starts a second fetch, which sees the newer number now routed.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
    dialog->activateWindow();

    EXPECT_TRUE(waitUntil([this] { return server.requests(kPath) == 2 && dialog->BtnDescargar->isVisible(); }, 20000));
    dialog->close();
}

TEST_F(UpdateDialog, ClosingDuringTheFetchLeavesNoDescriptorBehind)
{
    // At 300 ms per 10-byte piece, the body takes about four seconds, long enough to close the
    // dialog while the descriptor is still being written.
    HttpRoute slow{200, descriptor("2011120")};
    slow.pieceSize = 10;
    slow.pieceDelayMs = 300;
    server.route(kPath, slow);
    dialog = new TFrmActualizador(texts, settings, QStringLiteral("Vellora"), QStringLiteral("2025"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    dialog->activateWindow();
    // The descriptor file appears during the fetch. Waiting for it makes Escape arrive
    // mid-download.
    ASSERT_TRUE(waitUntil([this] { return QFileInfo::exists(descriptorPath()); }));

    QTest::keyClick(dialog, Qt::Key_Escape);

    EXPECT_TRUE(waitUntil([this] { return dialog.isNull(); }));
    // The file may be removed only after the dialog is gone, so the test waits up to 20 seconds.
    EXPECT_TRUE(waitUntil([this] { return !QFileInfo::exists(descriptorPath()); }, 20000));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
