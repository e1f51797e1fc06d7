/*
 * Tests backing up the history to a chosen file and importing a file back over it. A backup writes
 * the store's repaired content and replaces an older target; a failed write leaves the target as
 * it stood. An import copies the source byte for byte, but only from a regular file of at most
 * kMaxImportBytes. A child process with a file-size limit forces a write failure without relying
 * on permissions.
 */
#include "history/HistoryBackup.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

TEST(HistoryBackup, SuggestedNameCarriesTheDay)
{
    const struct {
        QDate day;
        const char *name;
    } cases[] = {
        {QDate(2025, 1, 31), "Vellora History 2025-01-31"},
        {QDate(2025, 2, 1), "Vellora History 2025-02-01"},
        {QDate(999, 12, 5), "Vellora History 0999-12-05"},
    };
    for (const auto &c : cases) {
        // The year is padded to four digits, so 999 becomes 0999.
        EXPECT_EQ(backupBaseName(c.day), QString::fromLatin1(c.name));
        EXPECT_EQ(backupFileName(c.day), QString::fromLatin1(c.name) + u".vlhist"_qs);
    }
}

TEST(HistoryBackup, CopiesTheRepairedHistory)
{
    TestFolders world;
    HistoryStore store(world.folders());
    QStringList lines;
    for (int i = 35; i >= 1; --i)
        lines.append(QStringLiteral("id%1>Title %1").arg(i));
    // The content opens with a line lacking the '>' separator and an empty line, and uses bare LF
    // endings. The test still expects only the first 30 of the 35 entries.
    QByteArray messy = "no marker\n\n" + lines.join(u'\n').toUtf8();
    writeFile(store.path(), messy);
    ASSERT_EQ(store.read().size(), 30);
    const QString target = world.root() + u"Vellora History 2025-01-31.vlhist"_qs;
    ASSERT_TRUE(backupHistory(store, target));
    // By the end the backup and the store file hold the same bytes: the first 30 lines in
    // text-file form.
    EXPECT_EQ(readFile(target), textFileOf(lines.mid(0, 30)));
    EXPECT_EQ(readFile(target), readFile(store.path()));
}

TEST(HistoryBackup, ReplacesAnExistingTarget)
{
    TestFolders world;
    HistoryStore store(world.folders());
    store.AgregarEnHistorial(u"id1"_qs, u"One"_qs);
    const QString target = world.root() + u"old.vlhist"_qs;
    // A longer old target checks that the copy replaces the whole file, with no old tail left
    // behind.
    writeFile(target, "something older and longer than the history");
    ASSERT_TRUE(backupHistory(store, target));
    EXPECT_EQ(readFile(target), textFileOf({u"id1>One"_qs}));
}

TEST(HistoryBackup, MissingHistoryOrUnwritableTargetFails)
{
    TestFolders world;
    HistoryStore store(world.folders());
    // With no history file yet, the backup fails and does not create an empty target.
    EXPECT_FALSE(backupHistory(store, world.root() + u"a.vlhist"_qs));
    EXPECT_FALSE(QFileInfo::exists(world.root() + u"a.vlhist"_qs));
    store.AgregarEnHistorial(u"id1"_qs, u"One"_qs);
    EXPECT_FALSE(backupHistory(store, world.root() + u"no such folder/a.vlhist"_qs));
    // The root is a folder, so it cannot serve as the target.
    EXPECT_FALSE(backupHistory(store, world.root()));
}

// The copy is written by a child that may not write files larger than a few bytes, so the write
// fails even for root; the file that stood at the target stays as it was.
TEST(HistoryBackup, FailedCopyLeavesTheTargetUntouched)
{
    TestFolders world;
    HistoryStore store(world.folders());
    for (int i = 0; i < 20; ++i)
        store.AgregarEnHistorial(QStringLiteral("id%1").arg(i), u"A title long enough to pass the limit"_qs);
    const QString target = world.root() + u"kept.vlhist"_qs;
    const QByteArray previous = textFileOf({u"old>Earlier backup"_qs});
    writeFile(target, previous);

    QProcess child;
    // Runs in the child before it starts the writer. Ignoring SIGXFSZ makes an over-limit write
    // fail with an error instead of killing the process. The 64-byte limit is far below the size
    // of the 20-entry history.
    child.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    child.start(QStringLiteral(STORE_WRITER), {u"backup"_qs, store.path(), target});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // The writer reports the failed backup by exiting normally with code 1.
    EXPECT_EQ(child.exitCode(), 1);
    EXPECT_EQ(readFile(target), previous);
    // Only kept.vlhist matches the pattern, hidden files included, so no temporary file was left
    // beside it.
    EXPECT_EQ(QDir(world.root()).entryList({u"kept.vlhist*"_qs}, QDir::Files | QDir::Hidden).size(), 1);
}

TEST(HistoryImport, ReplacesTheHistoryWithTheFileAsItStands)
{
    TestFolders world;
    HistoryStore store(world.folders());
    store.AgregarEnHistorial(u"old"_qs, u"Old entry"_qs);
    QByteArray imported = "x>Imported\nno marker\r\n";
    for (int i = 0; i < 50; ++i)
        imported += QStringLiteral("id%1>Title %1\n").arg(i).toUtf8();
    const QString source = world.root() + u"backup.vlhist"_qs;
    writeFile(source, imported);
    // The import takes the file as it stands, including a line without '>' and LF endings; only
    // reading parses it.
    ASSERT_TRUE(importHistory(source, store));
    EXPECT_EQ(readFile(store.path()), imported);
    const QList<HistoryEntry> entries = store.read();
    // The source holds 52 lines, but reading yields 30, and the first gives id x with title
    // Imported.
    ASSERT_EQ(entries.size(), 30);
    EXPECT_EQ(entries.first(), (HistoryEntry{u"x"_qs, u"Imported"_qs}));
    // After reading, the store file holds 30 lines ending in CR LF, although the imported bytes
    // had only one such ending. This shows that reading rewrites the file in repaired form.
    EXPECT_EQ(readFile(store.path()).count("\r\n"), 30);
}

TEST(HistoryImport, CreatesTheUserDataFolder)
{
    TestFolders world;
    HistoryStore store(world.folders());
    const QString source = world.root() + u"backup.vlhist"_qs;
    writeFile(source, textFileOf({u"a>A"_qs}));
    // The user data folder does not exist before the import, so the import has to create it.
    ASSERT_FALSE(QFileInfo::exists(world.folders().userDataFolder));
    ASSERT_TRUE(importHistory(source, store));
    EXPECT_EQ(readFile(store.path()), textFileOf({u"a>A"_qs}));
}

// Nothing but a regular file of at most 1 MiB is read; the others are refused without waiting
// for them and leave the history as it was.
TEST(HistoryImport, RefusesWhatIsNoSmallRegularFile)
{
    TestFolders world;
    HistoryStore store(world.folders());
    store.AgregarEnHistorial(u"kept"_qs, u"Kept entry"_qs);
    const QByteArray before = readFile(store.path());

    const QString fifo = world.root() + u"pipe.vlhist"_qs;
    // A plain open of a FIFO would block until a writer appeared. Refusing it without reading is
    // what lets the loop finish.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = world.root() + u"folder.vlhist"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString huge = world.root() + u"huge.vlhist"_qs;
    writeFile(huge, QByteArray(10 * 1024 * 1024, 'x'));
    const QString justOver = world.root() + u"over.vlhist"_qs;
    writeFile(justOver, QByteArray(kMaxImportBytes + 1, 'x'));
    const QString link = world.root() + u"zero-link.vlhist"_qs;
    // A symbolic link to a device must be refused as well, not only the device itself.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, link));

    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"device", u"/dev/zero"_qs}, {"link to a device", link}, {"FIFO", fifo}, {"folder", folder},
        {"10 MiB file", huge},       {"one byte too many", justOver}, {"missing file", world.root() + u"none"_qs},
        {"empty name", QString()},
    };
    // Every refusal must leave the store file byte for byte as it was.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(importHistory(c.path, store));
        EXPECT_EQ(readFile(store.path()), before);
    }

    const QString exact = world.root() + u"exact.vlhist"_qs;
    writeFile(exact, QByteArray(kMaxImportBytes, 'x'));
    // Exactly kMaxImportBytes is accepted, so the limit is inclusive; one byte more was refused
    // above.
    EXPECT_TRUE(importHistory(exact, store));
    EXPECT_EQ(readFile(store.path()).size(), kMaxImportBytes);
}

} // namespace
