/*
 * Checks how ConfigFile reads and writes the settings file in a fresh per-test folder tree, and
 * how settleDownloadFolder fills in the download folder setting. Each test builds its own
 * TestFolders, so no test sees another's files. ConfigFile keeps no values between calls: every
 * LeerArchivoConfig goes back to the file on disk, which is why writes through one object show up
 * in later reads. The byte-level expectations fix the written form exactly.
 */
#include "settings/ConfigFile.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A missing file is not an error: the path still points at Config.vlf in the user data folder, and
// any read gives an empty string.
TEST(ConfigFile, MissingFileAndSettingReadEmpty)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    EXPECT_EQ(config.path(), world.folders().userDataFolder + u"Config.vlf"_qs);
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kLanguage), QString());
}

// The first write creates the missing folders and the file. It writes a UTF-8 byte-order mark, one
// [General] section and CRLF line ends, with keys in the order they were first written. An empty
// value is written as "name=". Writing an existing key again changes its value where it stands, so
// PosicionFormSuperior stays the first line.
TEST(ConfigFile, FirstWriteCreatesFolderAndFileInItsForm)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    config.EscribirArchivoConfig(SettingNames::kWindowTop, QString());
    config.EscribirArchivoConfig(SettingNames::kLanguage, u"Español (Spanish)"_qs);
    EXPECT_EQ(readFile(config.path()),
              QByteArray("\xEF\xBB\xBF[General]\r\nPosicionFormSuperior=\r\nIdioma=Espa\xC3\xB1ol (Spanish)\r\n"));
    config.EscribirArchivoConfig(SettingNames::kWindowTop, u"120"_qs);
    EXPECT_EQ(readFile(config.path()),
              QByteArray("\xEF\xBB\xBF[General]\r\nPosicionFormSuperior=120\r\nIdioma=Espa\xC3\xB1ol (Spanish)\r\n"));
}

// A lone "\r" also ends a line, so "NoEquals" and "Key=a=b" are read as two lines. Only the first
// General section counts, whatever its letter case or the blanks around it; blanks around names
// and values are dropped.
TEST(ConfigFile, ReadingRules)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    writeFile(config.path(), "stray=before any section\n"
                             "  [ general ]  \n"
                             "; a comment\n"
                             "\n"
                             "  idioma =  English (English)  \r\n"
                             "NoEquals\r"
                             "Key=a=b\n"
                             "[Other]\n"
                             "Hidden=1\n"
                             "[GENERAL]\n"
                             "SiempreVisible=1\n");
    const struct {
        QString name;
        QString value;
    } cases[] = {
        {SettingNames::kLanguage, u"English (English)"_qs}, // names in other letter cases
        {u"Key"_qs, u"a=b"_qs},                           // split at the first "="
        {u"NoEquals"_qs, QString()},
        {u"stray"_qs, QString()},                         // before the first section
        {u"Hidden"_qs, QString()},                        // another section
        {SettingNames::kAlwaysOnTop, QString()},          // a repeated section is skipped whole
    };
    // readAll must give the same answers as single reads, including an empty value for a name it
    // does not hold.
    const ConfigFile::Values all = config.readAll();
    for (const auto &c : cases) {
        EXPECT_EQ(config.LeerArchivoConfig(c.name), c.value) << qPrintable(c.name);
        EXPECT_EQ(all.value(c.name), c.value) << qPrintable(c.name);
    }
}

// A write rebuilds the file from the settings alone, so comments are lost while the other settings
// stay.
TEST(ConfigFile, WriteDropsCommentsAndKeepsSettings)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    writeFile(config.path(), "[General]\n; keep me?\nIdioma=English (English)\n");
    config.EscribirArchivoConfig(SettingNames::kAlwaysOnTop, u"1"_qs);
    const QByteArray written = readFile(config.path());
    EXPECT_FALSE(written.contains("keep me"));
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kLanguage), u"English (English)"_qs);
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kAlwaysOnTop), u"1"_qs);
}

// Returns the file's inode number from POSIX stat, or 0 when stat fails. A different number after
// a write means a different file now stands at the path.
ino_t fileIdentity(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A write that changes nothing still reports success and leaves the same file in place. A changed
// value puts a different file at the path, which the new inode number shows.
TEST(ConfigFile, WritingWhatTheFileAlreadyHoldsLeavesItUntouched)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    ASSERT_TRUE(config.EscribirArchivoConfig(SettingNames::kWindowTop, u"120"_qs));
    const ino_t first = fileIdentity(config.path());
    ASSERT_NE(first, ino_t(0));

    EXPECT_TRUE(config.EscribirArchivoConfig(SettingNames::kWindowTop, u"120"_qs));
    EXPECT_EQ(fileIdentity(config.path()), first) << "an unchanged setting replaced the file";

    EXPECT_TRUE(config.EscribirArchivoConfig(SettingNames::kWindowTop, u"121"_qs));
    EXPECT_NE(fileIdentity(config.path()), first);
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kWindowTop), u"121"_qs);
}

// The byte after "caf" is not valid UTF-8: it becomes U+FFFD and the next line is still read.
TEST(ConfigFile, InvalidUtf8NeverStopsReading)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    writeFile(config.path(), "[General]\nIdioma=caf\xE9\nSiempreVisible=1\n");
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kLanguage), u"caf\uFFFD"_qs);
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kAlwaysOnTop), u"1"_qs);
}

// A plain file named config in the root blocks the folders the settings file needs, so the write
// cannot create the file and the test expects none.
TEST(ConfigFile, UnwritableFolderIsIgnored)
{
    TestFolders world;
    writeFile(world.root() + u"config"_qs, "a file where the folders belong");
    const ConfigFile config(world.folders());
    config.EscribirArchivoConfig(SettingNames::kLanguage, u"x"_qs);
    EXPECT_FALSE(QFileInfo::exists(config.path()));
}

// The default folder lies below documentsFolder and ends in "/". Every case below stores the
// folder it settles on, so the next start reads a usable value.
TEST(DownloadFolder, SettledFromTheSetting)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    const QString fallback = defaultDownloadFolder(world.folders());
    EXPECT_EQ(fallback, world.folders().documentsFolder + u"Vellora Downloads/"_qs);

    // Missing: the default folder is created and written.
    EXPECT_EQ(settleDownloadFolder(world.folders(), config), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kDownloadFolder), fallback);

    // Stored without its final separator: accepted, and the value gets it.
    const QString chosen = world.root() + u"Films"_qs;
    QDir().mkpath(chosen);
    config.EscribirArchivoConfig(SettingNames::kDownloadFolder, chosen);
    EXPECT_EQ(settleDownloadFolder(world.folders(), config), chosen + u'/');

    // Gone: back to the default, written back.
    config.EscribirArchivoConfig(SettingNames::kDownloadFolder, world.root() + u"Removed/"_qs);
    EXPECT_EQ(settleDownloadFolder(world.folders(), config), fallback);
    EXPECT_EQ(config.LeerArchivoConfig(SettingNames::kDownloadFolder), fallback);
}

} // namespace
