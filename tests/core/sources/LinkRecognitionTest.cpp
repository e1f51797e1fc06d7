/*
 * Checks how pasted text is recognised as a link to one of two video sites and reduced to a tag
 * and an id. The table test goes through recognizeLink. The other tests check the pieces one by
 * one: DecodeUrlText, which decodes text once; ExtractMainServiceId and ExtractSecondSiteId;
 * CanonicalLink, which builds a link back from a tag and an id; and trimControlAndBlank. A last
 * test feeds random and very large input to all of them.
 */
#include "sources/LinkRecognition.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A table row: name labels the row, text is the input, and tag and id are the expected result.
struct LinkCase {
    const char *name;
    QString text;
    QString tag; // empty: not a link
    QString id;
};

// GoogleTest uses this to show a row by its name rather than as raw bytes.
void PrintTo(const LinkCase &linkCase, std::ostream *os)
{
    *os << linkCase.name;
}

class LinkTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTable, RecognisesTagAndId)
{
    const LinkCase &c = GetParam();
    const auto ref = recognizeLink(c.text);
    if (c.tag.isEmpty()) {
        // GoogleTest builds the message only when the check fails, which is exactly when ref holds
        // a value, so the dereference is reached only then.
        EXPECT_FALSE(ref.has_value()) << qPrintable(ref->tag) << " " << qPrintable(ref->id);
        return;
    }
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->tag, c.tag);
    EXPECT_EQ(ref->id, c.id);
}

const QString kId = QStringLiteral("ABCDEFGHIJK");

// Main-service ids are cut to eleven characters, and a shorter id is kept as it is. Blanks and
// tabs around the link are trimmed, "=" encoded once is decoded, and the first "v=" counts even
// inside "ev=". When both sites appear, the main service wins. Second-site ids keep case and
// slashes and end at "?", "#" or "&". The lambda names each instance after its row, so the names
// must stay unique letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkTable,
    ::testing::Values(
        LinkCase{"plain_watch", QStringLiteral("https://www.youtube.com/watch?v=ABCDEFGHIJK"), u"YT"_qs, kId},
        LinkCase{"other_keys_first", QStringLiteral("https://www.youtube.com/watch?feature=share&v=ABCDEFGHIJK&t=42"), u"YT"_qs, kId},
        LinkCase{"key_ending_in_v", QStringLiteral("https://www.youtube.com/watch?ev=1&v=ABCDEFGHIJK"), u"YT"_qs, u"1"_qs},
        LinkCase{"upper_case_keeps_id_case", QStringLiteral("HTTPS://WWW.YOUTUBE.COM/WATCH?V=AbCdEfGhIjK"), u"YT"_qs, u"AbCdEfGhIjK"_qs},
        LinkCase{"short_link_with_time", QStringLiteral("https://youtu.be/ABCDEFGHIJK?t=10"), u"YT"_qs, kId},
        LinkCase{"shorts_longer_tail", QStringLiteral("https://www.youtube.com/shorts/ABCDEFGHIJKxyz"), u"YT"_qs, kId},
        LinkCase{"embed_with_query", QStringLiteral("https://www.youtube.com/embed/ABCDEFGHIJK?rel=0"), u"YT"_qs, kId},
        LinkCase{"v_path", QStringLiteral("https://www.youtube.com/v/ABCDEFGHIJK#t=3"), u"YT"_qs, kId},
        LinkCase{"mobile_sub_domain", QStringLiteral("https://m.youtube.com/watch?v=ABCDEFGHIJK"), u"YT"_qs, kId},
        LinkCase{"surrounding_blanks_and_tabs", QStringLiteral(" \t https://www.youtube.com/watch?v=ABCDEFGHIJK \r\n"), u"YT"_qs, kId},
        LinkCase{"encoded_equals", QStringLiteral("https://www.youtube.com/watch?v%3DABCDEFGHIJK"), u"YT"_qs, kId},
        LinkCase{"short_id_returned_as_is", QStringLiteral("https://youtu.be/abc"), u"YT"_qs, u"abc"_qs},
        LinkCase{"bare_short_link_marker", QStringLiteral("https://youtu.be/"), u"YT"_qs, QString()},
        LinkCase{"both_domain_markers_no_id_piece", QStringLiteral("youtube.com/x youtu.be/ABCDEFGHIJK"), u"YT"_qs, kId},
        LinkCase{"doubly_encoded_is_no_link", QStringLiteral("https://www.youtube.com/watch?v%253DABCDEFGHIJK"), QString(), QString()},
        LinkCase{"domain_without_id_piece", QStringLiteral("https://www.youtube.com/feed/trending"), QString(), QString()},
        LinkCase{"second_site_page", QStringLiteral("https://www.xvideos.com/video123/Some_Title"), u"XV"_qs, u"video123/Some_Title"_qs},
        LinkCase{"second_site_keeps_slashes_and_case", QStringLiteral("https://de.XVIDEOS.es/Video1/A/B?x=1"), u"XV"_qs, u"Video1/A/B"_qs},
        LinkCase{"second_site_cut_at_fragment", QStringLiteral("https://www.xvideos.com/video1/a_b#c"), u"XV"_qs, u"video1/a_b"_qs},
        LinkCase{"second_site_cut_at_ampersand", QStringLiteral("https://www.xvideos.com/video1/a&b"), u"XV"_qs, u"video1/a"_qs},
        LinkCase{"second_site_empty_path", QStringLiteral("https://www.xvideos.com/"), QString(), QString()},
        LinkCase{"second_site_no_slash", QStringLiteral("xvideos.com"), QString(), QString()},
        LinkCase{"both_sites_main_wins", QStringLiteral("https://www.xvideos.com/video1/t?ref=youtu.be/ABCDEFGHIJK"), u"YT"_qs, kId},
        LinkCase{"not_a_link", QStringLiteral("hello world"), QString(), QString()},
        LinkCase{"empty", QString(), QString(), QString()},
        LinkCase{"lone_percent", QStringLiteral("%"), QString(), QString()}),
    [](const ::testing::TestParamInfo<LinkCase> &param) { return std::string(param.param.name); });

// Each escape becomes one character with that code, so "%C3%A9" gives two characters and no UTF-8
// decoding takes place. Any two characters after "%" are read as one escape.
TEST(DecodeUrlText, DecodesByTheStatedArithmetic)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {u"a+b"_qs, u"a b"_qs},
        {u"%41%62"_qs, u"Ab"_qs},
        {u"%C3%A9"_qs, QString(QChar(0xC3)) + QChar(0xA9)},
        {u"%"_qs, u"%"_qs},
        {u"x%4"_qs, u"x%"_qs},
        {u"%zz"_qs, u"S"_qs},                 // (16 * 35 + 35) mod 256 = 83
        {u"%  "_qs, QString(QChar(0xF0))},   // (16 * 240 + 240) mod 256 = 240
        {u"%%41"_qs, u"T1"_qs},               // "%%4" is one escape
        {u"%3d"_qs, u"="_qs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeUrlText(c.in), c.out) << qPrintable(c.in);
}

// The id is taken from the once-decoded text; when its marker only appears after a second
// decoding there is no id to take.
TEST(ExtractMainServiceId, DoublyEncodedLinkGivesEmptyId)
{
    const QString link = QStringLiteral("https://www.youtube.com/watch?v%253DABCDEFGHIJK");
    EXPECT_TRUE(IsMainServiceLink(DecodeUrlText(link)));
    // Decoding once leaves "v%3D", with no "v=" to take the id from, even though the domain is
    // still recognised.
    EXPECT_EQ(ExtractMainServiceId(link), QString());
}

TEST(CanonicalLink, BuildsTheWatchAndPageLinks)
{
    // The main service is rebuilt as a watch link with the id after "v=", and the second site as
    // its domain followed by the id path.
    EXPECT_EQ(CanonicalLink({VideoRef::kMainService, kId}), u"https://www.youtube.com/watch?v=ABCDEFGHIJK"_qs);
    EXPECT_EQ(CanonicalLink({VideoRef::kSecondSite, u"video1/a_b"_qs}), u"https://www.xvideos.com/video1/a_b"_qs);
}

TEST(TrimControlAndBlank, RemovesEveryCodeUpToSpace)
{
    // Characters with codes up to 32 are removed from both ends only; the blank between "a" and
    // "b" stays.
    EXPECT_EQ(trimControlAndBlank(QString(QChar(1)) + u" a b\x1f"_qs), u"a b"_qs);
    EXPECT_EQ(trimControlAndBlank(u"\t\r\n"_qs), QString());
}

// Anything a user can paste must be handled without a crash, whatever it holds.
TEST(LinkRecognition, NeverFailsOnArbitraryText)
{
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    QRandomGenerator random(20261212);
    const QString alphabet = QStringLiteral("%+&?#=/.:vVyYouTtbeEmdshrx0123456789aAfFzZ \t\x01\x7f");
    // Fixed inputs cover lone and repeated percent signs, a run of 1,048,576 letters, 100,000
    // slashes and a lone high surrogate.
    QStringList inputs = {QString(), u"%"_qs, u"%%"_qs, u"%%%"_qs, QString(5000, u'%'),
                          u"youtube.com/"_qs + QString(1 << 20, u'a') + u"v="_qs,
                          u"xvideos."_qs + QString(100000, u'/'), QString(QChar(0xD800)) + u"youtu.be/"_qs};
    for (int i = 0; i < 3000; ++i) {
        QString text;
        const int length = int(random.bounded(40));
        for (int j = 0; j < length; ++j) {
            // About one character in eight is any UTF-16 code unit, lone surrogates included. The
            // rest come from characters that take part in link parsing.
            if (random.bounded(8) == 0)
                text += QChar(char16_t(random.bounded(0x10000)));
            else
                text += alphabet.at(int(random.bounded(alphabet.size())));
        }
        // Each random text is also tried as the tail of a link to each site, so the id code gets
        // reached.
        inputs << text << u"https://www.youtube.com/watch?v="_qs + text << u"https://www.xvideos.com/"_qs + text;
    }
    for (const QString &text : inputs) {
        (void)DecodeUrlText(text);
        const QString id = ExtractMainServiceId(text);
        // An id never exceeds eleven characters, and a non-empty id only comes from text that
        // IsMainServiceLink accepts.
        EXPECT_LE(id.size(), 11);
        EXPECT_EQ(IsMainServiceLink(text) || id.isEmpty(), true);
        (void)ExtractSecondSiteId(text);
        if (const auto ref = recognizeLink(text))
            (void)CanonicalLink(*ref);
    }
}

} // namespace
