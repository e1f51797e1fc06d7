/*
 * Checks fileDigest, which returns a file's MD5 as lowercase hex. It covers fixed values for tiny
 * files, the same result as hashing the bytes in memory for sizes around 1024 and around
 * kDigestInMemoryLimit, and an empty string for a missing path or a folder.
 */
#include "app/FileDigest.h"

#include "support/TestFolders.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Derives each byte from its index so blocks of the file differ; for i = 7 it gives (917 + 1) &
// 0xFF = 150.
QByteArray patterned(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 7) & 0xFF);
    return data;
}

TEST(FileDigest, KnownValues)
{
    TestFolders world;
    const QString empty = world.root() + u"empty"_qs;
    const QString abc = world.root() + u"abc"_qs;
    writeFile(empty, {});
    writeFile(abc, "abc");
    EXPECT_EQ(fileDigest(empty), u"d41d8cd98f00b204e9800998ecf8427e"_qs);
    EXPECT_EQ(fileDigest(abc), u"900150983cd24fb0d6963f7d28e17f72"_qs);
}

// Below, at and above the in-memory bounds the digest is always that of the whole file.
TEST(FileDigest, WholeFileOnEveryPath)
{
    TestFolders world;
    // The sizes straddle 1024 and kDigestInMemoryLimit, so any change in how the file is read at
    // those bounds would show as a different digest.
    for (qint64 size : {qint64(1023), qint64(1024), qint64(1025), kDigestInMemoryLimit - 1, kDigestInMemoryLimit + 4097}) {
        const QString path = world.root() + u"data"_qs;
        const QByteArray data = patterned(size);
        writeFile(path, data);
        const QString expected = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        EXPECT_EQ(fileDigest(path), expected) << size;
    }
}

TEST(FileDigest, MissingOrUnreadableGivesEmpty)
{
    TestFolders world;
    EXPECT_TRUE(fileDigest(world.root() + u"missing"_qs).isEmpty());
    EXPECT_TRUE(fileDigest(world.root()).isEmpty()); // a folder cannot be read as a file
}

} // namespace
