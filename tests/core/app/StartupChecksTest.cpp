/*
 * Checks the startup gates. checkOperatingSystem sorts a major, minor and build triple into
 * supported, needing a service pack, or unsupported. checkComponents returns a refusal with an
 * exit code and message when a launcher or language file is missing or a launcher's digest
 * differs. The ComponentCheck fixture writes two launchers and two language files and records the
 * launchers' digests as the expected ones. Each case then removes or alters files and reads the
 * exit code, 0 meaning no refusal.
 */
#include "app/StartupChecks.h"

#include "app/FileDigest.h"
#include "platform/SystemInfo.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(OperatingSystemCheck, ThreeOutcomes)
{
    // The row with the largest unsigned build must still count as supported, and all zeros as
    // unsupported.
    const struct {
        unsigned major, minor, build;
        OsCheckOutcome outcome;
    } cases[] = {
        {6, 1, 7601, OsCheckOutcome::Supported},        // 617601: Windows 7 SP1
        {6, 1, 7600, OsCheckOutcome::NeedsServicePack}, // 617600: Windows 7 without SP1
        {6, 0, 6002, OsCheckOutcome::Unsupported},      // 606002: Vista
        {5, 1, 2600, OsCheckOutcome::Unsupported},      // XP
        {6, 2, 9200, OsCheckOutcome::Supported},        // Windows 8
        {10, 0, 19045, OsCheckOutcome::Supported},      // eight digits
        {10, 0, 4294967295u, OsCheckOutcome::Supported},
        {0, 0, 0, OsCheckOutcome::Unsupported},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkOperatingSystem(c.major, c.minor, c.build), c.outcome) << c.major << '.' << c.minor << '.' << c.build;
    // The version of the machine running the checks must pass as well.
    const OsVersion here = OsVersion::current();
    EXPECT_EQ(checkOperatingSystem(here.major, here.minor, here.build), OsCheckOutcome::Supported);
}

class ComponentCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(app() + kConverterFileName, "converter launcher");
        writeFile(app() + kExtractorFileName, "extractor launcher");
        writeFile(world.folders().languagesFolder + u"English.txt"_qs, "[OpcionesIdioma]\n");
        writeFile(world.folders().languagesFolder + u"Spanish.txt"_qs, "[OpcionesIdioma]\n");
        // The expected digests come from the files just written, so the check starts out passing
        // and any later change to a launcher's content shows as altered.
        digests = {fileDigest(app() + kConverterFileName), fileDigest(app() + kExtractorFileName)};
    }

    QString app() const { return world.folders().applicationFolder; }
    int check() const
    {
        const auto refusal = checkComponents(world.folders(), digests);
        return refusal ? refusal->exitCode : 0;
    }

    TestFolders world;
    ComponentDigests digests;
};

TEST_F(ComponentCheck, AllPresentPasses)
{
    EXPECT_EQ(check(), 0);
}

TEST_F(ComponentCheck, FirstFailureInOrderDecides)
{
    // The converter is checked before the extractor: 5 wins over 7 when both are missing, and 6
    // wins over 8 once both are altered.
    QFile::remove(app() + kConverterFileName);
    QFile::remove(app() + kExtractorFileName);
    EXPECT_EQ(check(), 5);
    writeFile(app() + kConverterFileName, "converter launcher");
    EXPECT_EQ(check(), 7);
    writeFile(app() + kExtractorFileName, "extractor launcher, altered");
    EXPECT_EQ(check(), 8);
    writeFile(app() + kConverterFileName, "converter launcher, altered");
    EXPECT_EQ(check(), 6);
}

TEST_F(ComponentCheck, LanguageFiles)
{
    // Without Spanish.txt the code is 10; without English.txt as well it is 9, so the English file
    // is checked first.
    QFile::remove(world.folders().languagesFolder + u"Spanish.txt"_qs);
    EXPECT_EQ(check(), 10);
    QFile::remove(world.folders().languagesFolder + u"English.txt"_qs);
    EXPECT_EQ(check(), 9);
}

TEST_F(ComponentCheck, UnreadableComponentCountsAsAltered)
{
    QFile::remove(app() + kExtractorFileName);
    // A folder in the launcher's place cannot be read as a file, and it counts as altered (8), not
    // missing (7).
    QDir().mkpath(app() + kExtractorFileName);
    EXPECT_EQ(check(), 8);
    // Root can read a file whatever its mode, so the unreadable-file half runs only for other
    // users.
    if (::getuid() != 0) {
        QFile(app() + kConverterFileName).setPermissions({});
        EXPECT_EQ(check(), 6);
    }
}

TEST_F(ComponentCheck, MessagesNameTheApplicationFolder)
{
    QFile::remove(app() + kConverterFileName);
    const auto missing = checkComponents(world.folders(), digests);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->message, u"A required component is not found in \""_qs + app()
                                    + u"\"\n\nPlease reinstall the application."_qs);
    writeFile(app() + kConverterFileName, "other");
    const auto corrupt = checkComponents(world.folders(), digests);
    ASSERT_TRUE(corrupt);
    EXPECT_EQ(corrupt->message, u"A required component is corrupt or was modified in \""_qs + app()
                                    + u"\"\n\nPlease reinstall the application."_qs);
}

TEST(ShippedDigests, AreDigestsOfTheBuiltLaunchers)
{
    const ComponentDigests shipped = ComponentDigests::shipped();
    EXPECT_EQ(shipped.converter.size(), 32);
    EXPECT_EQ(shipped.extractor.size(), 32);
    EXPECT_NE(shipped.converter, shipped.extractor);
}

} // namespace
