/*
 * Checks MainWindowSettings, which turns the string settings of ConfigFile into typed window
 * settings with defaults. The load call returns a Loaded value, and each write method stores one
 * setting back through the file. The position is only given back when it was remembered and both
 * coordinates read as whole numbers.
 */
#include "settings/MainWindowSettings.h"

#include "support/TestFolders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Loading on a first start also creates the default download folder, as it would after
// settleDownloadFolder.
TEST(MainWindowSettings, FirstStartGivesTheDefaults)
{
    TestFolders world;
    const MainWindowSettings::Loaded loaded = MainWindowSettings(world.folders()).load();
    EXPECT_FALSE(loaded.rememberPosition);
    EXPECT_FALSE(loaded.position);
    EXPECT_FALSE(loaded.alwaysOnTop);
    EXPECT_TRUE(loaded.minimizeInsteadOfExit);
    EXPECT_EQ(loaded.language, kDefaultLanguage);
    EXPECT_EQ(loaded.downloadFolder, world.folders().documentsFolder + u"Vellora Downloads/"_qs);
    EXPECT_TRUE(QFileInfo(loaded.downloadFolder).isDir());
}

TEST(MainWindowSettings, StoredValuesComeBack)
{
    TestFolders world;
    const MainWindowSettings settings(world.folders());
    settings.writeRememberPosition(true);
    settings.writePosition(QPoint(120, 100));
    settings.writeAlwaysOnTop(true);
    settings.writeMinimizeInsteadOfExit(false);
    settings.writeLanguage(u"Español (Spanish)"_qs);
    const MainWindowSettings::Loaded loaded = settings.load();
    EXPECT_TRUE(loaded.rememberPosition);
    EXPECT_EQ(loaded.position, QPoint(120, 100));
    EXPECT_TRUE(loaded.alwaysOnTop);
    EXPECT_FALSE(loaded.minimizeInsteadOfExit);
    EXPECT_EQ(loaded.language, u"Español (Spanish)"_qs);
    // QPoint(120, 100) has y 100, which is stored under the window-top setting as plain decimal
    // text.
    EXPECT_EQ(ConfigFile(world.folders()).LeerArchivoConfig(SettingNames::kWindowTop), u"100"_qs);
}

TEST(MainWindowSettings, PositionIsTakenOnlyWhenRememberedAndWhole)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    // A top of " 7 " still reads as 7, and left gives x, so the first case yields QPoint(-3, 7).
    // Any missing or non-numeric piece, or a remember flag other than "1", drops the whole
    // position.
    const struct {
        const char *name;
        QString remember;
        QString top;
        QString left;
        std::optional<QPoint> expected;
    } cases[] = {
        {"remembered", u"1"_qs, u" 7 "_qs, u"-3"_qs, QPoint(-3, 7)},
        {"not remembered", u"0"_qs, u"7"_qs, u"3"_qs, std::nullopt},
        {"top not a number", u"1"_qs, u"abc"_qs, u"3"_qs, std::nullopt},
        {"left missing", u"1"_qs, u"7"_qs, QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        config.EscribirArchivoConfig(SettingNames::kRememberPosition, c.remember);
        config.EscribirArchivoConfig(SettingNames::kWindowTop, c.top);
        config.EscribirArchivoConfig(SettingNames::kWindowLeft, c.left);
        EXPECT_EQ(MainWindowSettings(world.folders()).load().position, c.expected);
    }
    // Writing no position clears both stored coordinates.
    MainWindowSettings(world.folders()).writePosition(std::nullopt);
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kWindowTop), QString());
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kWindowLeft), QString());
}

} // namespace
