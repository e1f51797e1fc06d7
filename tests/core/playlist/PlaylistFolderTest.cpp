/*
 * Checks how a playlist title becomes a folder name. Characters such as "/", ":", quotes and dots
 * become "_", and line breaks become spaces. Blanks around the title are trimmed, an empty or
 * blank title falls back to the id, and 300 characters are cut to 127.
 */
#include "playlist/PlaylistFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaylistFolder, NamedAfterTheListCleanedLikeFileNames)
{
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {u"Road trips"_qs, u"Road trips"_qs},
        {u"Road trips / 2024: \"best\" of"_qs, u"Road trips _ 2024_ _best_ of"_qs},
        {u".."_qs, u"__"_qs},
        {u"  padded \t"_qs, u"padded"_qs},
        {u"line\nbreak"_qs, u"line break"_qs},
        {QString(), u"PLid"_qs},
        {u" \t\r\n "_qs, u"PLid"_qs},
        {QString(300, u'é'), QString(127, u'é')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(playlistFolderName(c.title, u"PLid"_qs), c.name) << qPrintable(c.title);
}

} // namespace
