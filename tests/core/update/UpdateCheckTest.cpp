/*
 * Tests the update check in two layers. evaluateUpdateDescriptor judges descriptor bytes against
 * the program's own version number. TUpdateCheck fetches that descriptor over HTTP into a file,
 * reports one verdict through OnFinished and removes the file. The fixture points each check at a
 * loopback server route, sometimes served in slow pieces, so tests can act while a fetch is still
 * running. The descriptor file in the test folders is shared state: tests check that it is gone
 * after a report, that a stale copy is not read, and that checks freed, abandoned or started later
 * leave other checks' files alone.
 */
#include "update/UpdateCheck.h"

#include "devsupport/LoopbackHttpServer.h"
#include "download/JobFiles.h"
#include "support/TestFolders.h"

#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr qint64 kOwnVersion = 2011119;

// Builds an INI-style descriptor in an [Info] section with CRLF line ends. withYear = false drops
// the AppCurrentYear line, so a test can show that the line is required.
QByteArray descriptor(const QByteArray &number, const QByteArray &link = "https://vellora.example/get",
                      bool withYear = true)
{
    QByteArray text = "[Info]\r\nAppCurrentVersionNumber=" + number + "\r\nAppCurrentVersionText=20.1.2.0\r\n";
    if (withYear)
        text += "AppCurrentYear=2026\r\n";
    return text + "AppDownloadLink=" + link + "\r\n";
}

TEST(UpdateDescriptor, OnlyTheNumberDecides)
{
    // Only AppCurrentVersionNumber compared with kOwnVersion decides: equal or lower is UpToDate,
    // higher is UpdateAvailable. Any number that is not a whole integer (including one too large
    // to hold), a missing year line, another section or non-descriptor content gives Undecided.
    const struct {
        const char *name;
        QByteArray bytes;
        UpdateOutcome outcome;
    } cases[] = {
        {"the same number", descriptor("2011119"), UpdateOutcome::UpToDate},
        {"an older number", descriptor("2011000"), UpdateOutcome::UpToDate},
        {"a newer number", descriptor("2011120"), UpdateOutcome::UpdateAvailable},
        {"a newer number with blanks around it", descriptor("  2011120 "), UpdateOutcome::UpdateAvailable},
        {"a newer number without the year", descriptor("2011120", "https://vellora.example/get", false),
         UpdateOutcome::Undecided},
        {"a dotted version for a number", descriptor("20.1.2.0"), UpdateOutcome::Undecided},
        {"letters for a number", descriptor("new"), UpdateOutcome::Undecided},
        {"an empty number", descriptor(""), UpdateOutcome::Undecided},
        {"a number too large for any integer", descriptor("99999999999999999999999"), UpdateOutcome::Undecided},
        {"another section", "[Version]\r\nAppCurrentVersionNumber=2011120\r\n", UpdateOutcome::Undecided},
        {"an HTML page", "<html><body>Not found</body></html>", UpdateOutcome::Undecided},
        {"nothing", "", UpdateOutcome::Undecided},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluateUpdateDescriptor(c.bytes, kOwnVersion).outcome, c.outcome) << c.name;
}

TEST(UpdateDescriptor, AnAvailableUpdateCarriesItsYearTextAndLink)
{
    // 2011120 is one above kOwnVersion, the smallest newer number.
    const UpdateVerdict verdict = evaluateUpdateDescriptor(descriptor("2011120"), kOwnVersion);
    EXPECT_EQ(verdict.outcome, UpdateOutcome::UpdateAvailable);
    EXPECT_EQ(verdict.year, QStringLiteral("2026"));
    EXPECT_EQ(verdict.versionText, QStringLiteral("20.1.2.0"));
    EXPECT_EQ(verdict.downloadLink, QStringLiteral("https://vellora.example/get"));
}

TEST(UpdateDescriptor, OnlyWebAddressesAreOfferedForDownload)
{
    // The link is kept only for http or https with a host, ignoring the scheme's case. Any other
    // link leaves downloadLink empty, while the outcome stays UpdateAvailable.
    const struct {
        const char *link;
        bool offered;
    } cases[] = {
        {"https://vellora.example/get", true},
        {"http://vellora.example/get?v=2", true},
        {"HTTPS://VELLORA.EXAMPLE/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"vellora.example/get", false},
        {"ftp://vellora.example/get", false},
        {"https://", false},
        {"", false},
    };
    for (const auto &c : cases) {
        const UpdateVerdict verdict = evaluateUpdateDescriptor(descriptor("2011120", c.link), kOwnVersion);
        EXPECT_EQ(verdict.outcome, UpdateOutcome::UpdateAvailable) << c.link;
        EXPECT_EQ(!verdict.downloadLink.isEmpty(), c.offered) << c.link;
    }
}

TEST(UpdateDescriptor, ADescriptorAboveTheLimitIsNotRead)
{
    QByteArray padded = descriptor("2011120");
    // Appends a comment line of kDescriptorSizeLimit bytes, so the whole text is over the limit
    // even though its keys are valid.
    padded += "; " + QByteArray(kDescriptorSizeLimit, 'x') + "\r\n";
    EXPECT_EQ(evaluateUpdateDescriptor(padded, kOwnVersion).outcome, UpdateOutcome::Undecided);
}

TEST(UpdateDescriptor, VersionNumbersAreTheVersionWithoutDots)
{
    EXPECT_EQ(versionNumberOf(QStringLiteral("20.1.1.119")), 2011119);
    // Text that is not a dotted number maps to 0.
    EXPECT_EQ(versionNumberOf(QStringLiteral("odd")), 0);
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // The descriptor URL is built from the given base address. The file path comes from the test
    // folders, the same path descriptorPath() returns.
    UpdateCheckSettings settingsFor(const QString &base) const
    {
        SiteAddresses sites;
        sites.updateBase = base;
        return {updateDescriptorUrl(sites), updateDescriptorPath(world.folders()), kOwnVersion};
    }
    QString descriptorPath() const { return updateDescriptorPath(world.folders()); }

    // Runs one check to its end and returns what it reported.
    std::optional<UpdateVerdict> check(const QString &base)
    {
        TUpdateCheck updateCheck(settingsFor(base));
        std::optional<UpdateVerdict> reported;
        int reports = 0;
        // The callback records whether the descriptor file still exists at the moment of the
        // report. This shows the file is removed before OnFinished runs, not after.
        updateCheck.OnFinished = [&](const UpdateVerdict &verdict) {
            reported = verdict;
            ++reports;
            descriptorExistedAtReport = QFileInfo::exists(descriptorPath());
        };
        updateCheck.Start();
        EXPECT_TRUE(updateCheck.IsRunning());
        // Waits up to 20 s. IsRunning must be false once the report has arrived, and a second
        // report would show up in the count.
        EXPECT_TRUE(waitUntil([&] { return reports > 0; }, 20000));
        EXPECT_FALSE(updateCheck.IsRunning());
        EXPECT_EQ(reports, 1);
        return reported;
    }

    TestFolders world;
    LoopbackHttpServer server;
    // Starts true, so a test expecting false also proves that the callback ran.
    bool descriptorExistedAtReport = true;
};

TEST_F(UpdateCheckTest, FetchesTheDescriptorFromTheServerAndRemovesItsFile)
{
    // The check requests /download/VL.currver under the update base, so the route must use that
    // path.
    server.route("/download/VL.currver", {200, descriptor("2011120")});

    const std::optional<UpdateVerdict> verdict = check(server.base());

    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->outcome, UpdateOutcome::UpdateAvailable);
    EXPECT_EQ(verdict->downloadLink, QStringLiteral("https://vellora.example/get"));
    // Exactly one request reaches the server for one check.
    EXPECT_EQ(server.requests("/download/VL.currver"), 1);
    EXPECT_FALSE(descriptorExistedAtReport);
    EXPECT_FALSE(QFileInfo::exists(descriptorPath()));
}

TEST_F(UpdateCheckTest, ALeftOverDescriptorIsNotTakenForANewOne)
{
    // This leftover descriptor announces a newer version. With the server answering 404, an
    // UpdateAvailable verdict would mean the old file was read.
    writeFile(descriptorPath(), descriptor("2011120"));
    server.route("/download/VL.currver", {404, "gone"});

    const std::optional<UpdateVerdict> verdict = check(server.base());

    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->outcome, UpdateOutcome::Undecided);
    EXPECT_FALSE(QFileInfo::exists(descriptorPath()));
}

TEST_F(UpdateCheckTest, FailedFetchesAreUndecided)
{
    QTcpServer closed;
    // Listening and then closing picks a port with nothing behind it, so the fetch fails without
    // any outside network.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // The first 40 bytes end right after the number 2011120 (8 for "[Info]\r\n", 24 for the key
    // and "=", 7 for the number, then "\r"), so the year, text and link are lost.
    server.route("/download/VL.currver", {200, descriptor("2011120").left(40)});

    const struct {
        const char *name;
        QString base;
    } cases[] = {
        {"unreachable server", unreachable},
        {"cut-off descriptor", server.base()},
    };
    for (const auto &c : cases) {
        const std::optional<UpdateVerdict> verdict = check(c.base);
        ASSERT_TRUE(verdict) << c.name;
        EXPECT_EQ(verdict->outcome, UpdateOutcome::Undecided) << c.name;
        EXPECT_FALSE(QFileInfo::exists(descriptorPath())) << c.name;
    }
}

TEST_F(UpdateCheckTest, AnOversizedDescriptorIsAbandonedUnread)
{
    // About 4 MiB sent in 8 KiB pieces every 5 ms is 512 pieces over at least 2.5 s, far beyond
    // the size limit. The check must still end Undecided and leave no file.
    HttpRoute huge{200, descriptor("2011120") + QByteArray(4 * 1024 * 1024, ';')};
    huge.pieceSize = 8 * 1024;
    huge.pieceDelayMs = 5;
    server.route("/download/VL.currver", huge);

    const std::optional<UpdateVerdict> verdict = check(server.base());

    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->outcome, UpdateOutcome::Undecided);
    EXPECT_FALSE(QFileInfo::exists(descriptorPath()));
}

TEST_F(UpdateCheckTest, AnAbandonedCheckEndsItsFetchAndTakesTheDescriptorWithIt)
{
    HttpRoute slow{200, descriptor("2011120")};
    // The 139-byte descriptor in 10-byte pieces every 300 ms takes over 4 s, so the check is still
    // fetching when it is abandoned.
    slow.pieceSize = 10;
    slow.pieceDelayMs = 300;
    server.route("/download/VL.currver", slow);

    // Created with new and watched through QPointer: the pointer going null shows that the
    // abandoned check deleted itself.
    QPointer<TUpdateCheck> abandoned = new TUpdateCheck(settingsFor(server.base()));
    bool reported = false;
    abandoned->OnFinished = [&](const UpdateVerdict &) { reported = true; };
    abandoned->Start();
    // The file appearing shows the fetch has begun writing, so Abandon lands mid-download.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(descriptorPath()); }));

    abandoned->Abandon();

    // After Abandon, the check must delete itself, remove its partial descriptor and never call
    // OnFinished.
    EXPECT_TRUE(waitUntil([&] { return abandoned.isNull(); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(descriptorPath()));
    EXPECT_FALSE(reported);
}

// A download job empties the cache folder of its files when it starts and ends; a check running
// at that moment keeps its descriptor.
TEST_F(UpdateCheckTest, ADownloadJobsCacheCleanUpLeavesTheDescriptorAlone)
{
    // 2011119 equals kOwnVersion, so an UpToDate verdict shows the whole descriptor was read
    // despite the clean-up in between; 139 bytes in 20-byte pieces every 100 ms leave about 0.7 s
    // for it.
    HttpRoute slow{200, descriptor("2011119")};
    slow.pieceSize = 20;
    slow.pieceDelayMs = 100;
    server.route("/download/VL.currver", slow);
    TUpdateCheck updateCheck(settingsFor(server.base()));
    std::optional<UpdateVerdict> reported;
    updateCheck.OnFinished = [&](const UpdateVerdict &verdict) { reported = verdict; };
    updateCheck.Start();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(descriptorPath()); }));
    // Runs a download job's cache clean-up while the fetch is under way.
    cleanCache(world.folders().cacheFolder);
    ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }, 20000));
    EXPECT_EQ(reported->outcome, UpdateOutcome::UpToDate);
}

// A check freed after it has ended (as an abandoned one is, later) owns no descriptor any more:
// the file there belongs to a check started since.
TEST_F(UpdateCheckTest, FreeingAnEndedCheckLeavesTheNextChecksDescriptorAlone)
{
    server.route("/download/VL.currver", {200, descriptor("2011119")});
    auto ended = std::make_unique<TUpdateCheck>(settingsFor(server.base()));
    bool finished = false;
    ended->OnFinished = [&](const UpdateVerdict &) { finished = true; };
    ended->Start();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    writeFile(descriptorPath(), descriptor("2011119")); // the next check's fetch
    // Destroying the check that has already ended must leave the file at the descriptor path in
    // place.
    ended.reset();
    EXPECT_TRUE(QFileInfo::exists(descriptorPath()));
}

TEST_F(UpdateCheckTest, ACheckStartedWhileAnAbandonedOneWindsDownWaitsForIt)
{
    HttpRoute slow{200, descriptor("2011120")};
    slow.pieceSize = 10;
    slow.pieceDelayMs = 300;
    server.route("/download/VL.currver", slow);
    // This check is abandoned mid-fetch and left winding down while a new check starts on the same
    // descriptor path.
    QPointer<TUpdateCheck> abandoned = new TUpdateCheck(settingsFor(server.base()));
    abandoned->Start();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(descriptorPath()); }));
    abandoned->Abandon();
    // The new route answers at once with the own number. An UpdateAvailable verdict would mean the
    // abandoned check's 2011120 descriptor was read.
    server.route("/download/VL.currver", {200, descriptor("2011119")});

    const std::optional<UpdateVerdict> verdict = check(server.base());

    // By the time the new check reports, the abandoned one is either freed or no longer running.
    EXPECT_TRUE(abandoned.isNull() || !abandoned->IsRunning());
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict->outcome, UpdateOutcome::UpToDate);
    EXPECT_FALSE(QFileInfo::exists(descriptorPath()));
}

} // namespace
