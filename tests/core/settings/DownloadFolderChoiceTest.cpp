/*
 * Checks how a chosen download folder is shown, confirmed and stored. The fixture first stores an
 * Old folder, so each refusal can be seen to leave that setting alone. confirmDownloadFolder takes
 * an absolute path, creates it with its parents when missing, and tests it by writing a real file
 * that it then removes. Only then does it store the folder with one final "/". The permission
 * cases run the FOLDER_CONFIRMER helper through runUnprivileged, because root can write whatever
 * the modes say. The helper needs a config file and folders that the unprivileged user can reach.
 */
#include "settings/DownloadFolderChoice.h"

#include "support/TestFolders.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Mode 0777: anyone may read, write and enter.
const QFile::Permissions kEveryoneMayWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
// Mode 0755: only the owner, the user running the tests, may write.
const QFile::Permissions kOnlyOwnerMayWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

class DownloadFolderChoiceTest : public ::testing::Test {
protected:
    // world is declared before config, so it is built first and destroyed last, and the config
    // path points into this test's own folders.
    void SetUp() override
    {
        config = std::make_unique<ConfigFile>(world.folders());
        config->EscribirArchivoConfig(SettingNames::kDownloadFolder, oldFolder());
    }
    // Only stored as a setting and never created on disk; the refusal tests compare the stored
    // value against it.
    QString oldFolder() const { return world.folders().documentsFolder + QStringLiteral("Old/"); }
    QString stored() const { return config->LeerArchivoConfig(SettingNames::kDownloadFolder); }

    // A folder below the test's world that the unprivileged user can reach, with the given mode.
    QString preparedFolder(const QString &name, QFile::Permissions permissions)
    {
        // The mode is set after mkpath, so whatever mode mkpath gave does not matter. The shared
        // parent is opened as well, because the helper must pass through it to reach the folder.
        const QString folder = world.root() + QStringLiteral("shared/") + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::setPermissions(folder, permissions));
        openPathToEveryone(world.root() + QStringLiteral("shared"));
        return folder;
    }

    TestFolders world;
    std::unique_ptr<ConfigFile> config;
};

// Every trailing separator goes, including a doubled one, but "/" alone is kept because removing
// it would leave an empty path.
TEST(DownloadFolderDisplay, DropsTheFinalSeparatorButKeepsTheRoot)
{
    const struct {
        const char *folder;
        const char *shown;
    } cases[] = {
        {"/home/ana/Videos/", "/home/ana/Videos"},
        {"/home/ana/Videos", "/home/ana/Videos"},
        {"/media/usb//", "/media/usb"},
        {"/", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(folderForDisplay(QLatin1String(c.folder)), QLatin1String(c.shown)) << c.folder;
}

// A chosen path without a final separator comes back and is stored with exactly one.
TEST_F(DownloadFolderChoiceTest, AnExistingFolderIsStoredWithOneFinalSeparator)
{
    const QString chosen = world.root() + QStringLiteral("Videos");
    ASSERT_TRUE(QDir().mkpath(chosen));

    const DownloadFolderConfirmation result = confirmDownloadFolder(chosen, *config);

    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.folder, chosen + u'/');
    EXPECT_EQ(stored(), chosen + u'/');
}

// The checked folder is empty, so the probe file from the write test was removed after use.
TEST_F(DownloadFolderChoiceTest, AMissingFolderIsCreatedWithItsParents)
{
    const QString chosen = world.root() + QStringLiteral("new/deeper/Downloads/");

    const DownloadFolderConfirmation result = confirmDownloadFolder(chosen, *config);

    EXPECT_TRUE(result.accepted);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    EXPECT_EQ(stored(), chosen);
    EXPECT_TRUE(QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "the write test leaves nothing behind";
}

// A regular file at the path is refused before anything is written, so the Old folder stays
// stored.
TEST_F(DownloadFolderChoiceTest, AFileInPlaceOfTheFolderIsRefused)
{
    const QString chosen = world.root() + QStringLiteral("taken");
    writeFile(chosen, "not a folder");

    const DownloadFolderConfirmation result = confirmDownloadFolder(chosen, *config);

    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(stored(), oldFolder());
}

// Neither a relative name nor an empty string reaches the disk; the stored value does not change.
TEST_F(DownloadFolderChoiceTest, ARelativePathIsRefused)
{
    EXPECT_FALSE(confirmDownloadFolder(QStringLiteral("Downloads"), *config).accepted);
    EXPECT_FALSE(confirmDownloadFolder(QString(), *config).accepted);
    EXPECT_EQ(stored(), oldFolder());
}

// The writing step runs as an unprivileged user: root writes anywhere, whatever the modes say.
TEST_F(DownloadFolderChoiceTest, AFolderTheUserCannotWriteToIsRefusedAndTheOldOneStays)
{
    const QString locked = preparedFolder(QStringLiteral("locked"), kOnlyOwnerMayWrite);
    const QString open = preparedFolder(QStringLiteral("open"), kEveryoneMayWrite);
    const QString configFolder = preparedFolder(QStringLiteral("config"), kEveryoneMayWrite);
    // This config sits in a 0777 folder, so the unprivileged helper can replace the file there.
    const ConfigFile sharedConfig(configFolder + QStringLiteral("/Config.vlf"));
    sharedConfig.EscribirArchivoConfig(SettingNames::kDownloadFolder, oldFolder());
    QFile::setPermissions(sharedConfig.path(), kEveryoneMayWrite);

    const struct {
        QString name;
        QString chosen;
        QString answer;
    } cases[] = {
        {QStringLiteral("existing folder without write permission"), locked, QStringLiteral("refused")},
        {QStringLiteral("missing folder below a locked one"), locked + QStringLiteral("/inner"), QStringLiteral("refused")},
        {QStringLiteral("writable folder"), open, QStringLiteral("accepted ") + open + u'/'},
    };
    for (const auto &c : cases) {
        // Each case starts from the Old folder again. A write that changes the value puts a new
        // file in place, so the mode is set again after each one.
        sharedConfig.EscribirArchivoConfig(SettingNames::kDownloadFolder, oldFolder());
        QFile::setPermissions(sharedConfig.path(), kEveryoneMayWrite);

        // The helper prints "refused", or "accepted " followed by the folder it stored with its
        // final separator.
        const QString answer = runUnprivileged(QStringLiteral(FOLDER_CONFIRMER),
                                               {QStringLiteral("confirm"), sharedConfig.path(), c.chosen});

        EXPECT_EQ(answer, c.answer) << qPrintable(c.name);
        const QString expectedStored = c.answer == QLatin1String("refused") ? oldFolder() : c.chosen + u'/';
        EXPECT_EQ(sharedConfig.LeerArchivoConfig(SettingNames::kDownloadFolder), expectedStored) << qPrintable(c.name);
    }
    // The refused case below the locked folder must not leave a partly created inner folder
    // behind.
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/inner")));
}

// Both checks run in the helper as the unprivileged user. folderAcceptsFiles gives false for a
// path that does not exist, and no probe file may stay in the open folder.
TEST_F(DownloadFolderChoiceTest, TheWriteTestTriesARealFile)
{
    const QString locked = preparedFolder(QStringLiteral("locked"), kOnlyOwnerMayWrite);
    const QString open = preparedFolder(QStringLiteral("open"), kEveryoneMayWrite);

    EXPECT_FALSE(unprivilegedUserCanWrite(QStringLiteral(FOLDER_CONFIRMER), locked));
    EXPECT_TRUE(unprivilegedUserCanWrite(QStringLiteral(FOLDER_CONFIRMER), open));
    EXPECT_FALSE(folderAcceptsFiles(world.root() + QStringLiteral("missing")));
    EXPECT_TRUE(QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
