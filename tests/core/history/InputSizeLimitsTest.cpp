/*
 * Tests the size caps on inputs: the history file, language files, and pictures given to the
 * thumbnail code. Each test builds one input exactly at the exported cap and one just above it, so
 * both sides of the boundary are checked. An input above its cap is refused as a whole rather than
 * cut. A refused history file is also never rewritten.
 */
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "settings/LanguageFiles.h"
#include "settings/LanguageKeys.h"
#include "support/TestFolders.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A history file of exactly the given size, made of valid lines.
QByteArray historyOfSize(qint64 size)
{
    QByteArray bytes = "\xEF\xBB\xBF" "ABCDEFGHIJK>Newest\r\n";
    const QByteArray line = "BCDEFGHIJKL>Filler\r\n";
    // Filler lines of 20 bytes are added while they fit, then spaces pad to exactly size bytes.
    // For example, a size of 100 gives 23 + 3 × 20 = 83 bytes, then 17 spaces.
    while (bytes.size() + line.size() <= size)
        bytes += line;
    bytes += QByteArray(size - bytes.size(), ' ');
    return bytes;
}

TEST(InputSizeLimits, HistoryFileAbove1MiBIsRefusedAndKept)
{
    TestFolders world;
    const QString path = world.root() + u"Historial.vlf"_qs;
    const QByteArray tooLong = historyOfSize(kHistoryFileSizeLimit + 1);
    writeFile(path, tooLong);
    // This store is built from an explicit file path rather than from a folder set.
    HistoryStore history(path);
    EXPECT_TRUE(history.read().isEmpty());
    EXPECT_TRUE(history.search(u"Newest"_qs).isEmpty());
    // Adding and promoting on the refused file must leave it untouched.
    history.AgregarEnHistorial(u"CDEFGHIJKLM"_qs, u"Added"_qs);
    history.promote(u"BCDEFGHIJKL"_qs);
    QStringList lines;
    // lines() reports failure for a file above the cap.
    EXPECT_FALSE(history.lines(lines));
    EXPECT_EQ(readFile(path), tooLong); // never replaced by a cut or emptied history

    // At exactly the cap, the same content reads again with the newest line first.
    writeFile(path, historyOfSize(kHistoryFileSizeLimit));
    const QList<HistoryEntry> entries = history.read();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), (HistoryEntry{u"ABCDEFGHIJK"_qs, u"Newest"_qs}));
}

TEST(InputSizeLimits, LanguageFileAbove1MiBIsNoLanguageFile)
{
    TestFolders world;
    const QString path = world.root() + u"Languages/Huge.txt"_qs;
    const QByteArray head = "[OpcionesIdioma]\r\nNombreIdioma=Huge\r\n[Textos]\r\n";
    const QByteArray key = languageKeys().first().name.toUtf8();
    const QByteArray text = key + "=Text\r\n";
    QByteArray bytes = head + text;
    // Spaces pad the file to exactly kLanguageFileSizeLimit bytes. One more byte makes it no
    // language file for load, languageDisplayName and findLanguageFile alike.
    bytes += QByteArray(kLanguageFileSizeLimit - bytes.size(), ' ');
    writeFile(path, bytes);
    LanguageTexts texts;
    EXPECT_TRUE(texts.load(path));
    EXPECT_EQ(texts.text(QString::fromUtf8(key)), u"Text"_qs);
    EXPECT_EQ(languageDisplayName(path), u"Huge"_qs);

    writeFile(path, bytes + ' ');
    EXPECT_FALSE(texts.load(path));
    EXPECT_EQ(languageDisplayName(path), QString());
    EXPECT_EQ(findLanguageFile(world.root() + u"Languages/"_qs, u"Huge"_qs), QString());
}

TEST(InputSizeLimits, PictureWiderOrHigherThan8192IsRefused)
{
    // kMaxPictureSide is accepted on either side. One pixel more on either side is refused.
    const struct {
        int width;
        int height;
        bool accepted;
    } cases[] = {
        {kMaxPictureSide, 64, true},
        {64, kMaxPictureSide, true},
        {kMaxPictureSide + 1, 64, false},
        {64, kMaxPictureSide + 1, false},
    };
    for (const auto &c : cases) {
        QImage picture(c.width, c.height, QImage::Format_RGB888);
        picture.fill(Qt::darkCyan);
        const QByteArray jpeg = encodeJpeg(picture);
        // The encoder must handle each size, so a refusal can only come from scalePictureIntoBox.
        ASSERT_FALSE(jpeg.isEmpty());
        EXPECT_EQ(scalePictureIntoBox(jpeg, 320, 180, Qt::black).has_value(), c.accepted) << c.width << "x" << c.height;
    }
}

} // namespace
