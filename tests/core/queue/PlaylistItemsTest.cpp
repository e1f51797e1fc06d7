/*
 * Checks that playlistQueueItems makes queue items only from the checked entries, in their order,
 * each with a folder named after the playlist title, a normalized variant label, intoHistory off
 * and its own valid item id.
 */
#include "queue/PlaylistItems.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(PlaylistItems, CheckedEntriesGoIntoTheListsFolderAndNotIntoTheHistory)
{
    Playlist playlist;
    playlist.id = u"PLabc"_qs;
    playlist.title = u"Trips: 2024"_qs;
    playlist.entries = {{u"AAAAAAAAAAA"_qs, u"A"_qs, 1}, {u"BBBBBBBBBBB"_qs, u"B"_qs, 2}, {u"CCCCCCCCCCC"_qs, u"C"_qs, 3}};
    const QList<QueueItem> items = playlistQueueItems(playlist, {true, false, true}, u"mp4 720p hd"_qs, u"/d/"_qs);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).videoId, u"AAAAAAAAAAA"_qs);
    EXPECT_EQ(items.at(1).videoId, u"CCCCCCCCCCC"_qs);
    QSet<QString> ids;
    for (const QueueItem &item : items) {
        EXPECT_EQ(item.folder, u"/d/Trips_ 2024/"_qs);
        EXPECT_EQ(item.variantLabel, u" MP4 720p HD"_qs);
        EXPECT_FALSE(item.intoHistory);
        EXPECT_TRUE(isQueueItemId(item.itemId));
        ids.insert(item.itemId);
    }
    EXPECT_EQ(ids.size(), 2);

    // A blank title gives a folder named after the playlist id.
    playlist.title = u"  "_qs;
    EXPECT_EQ(playlistQueueItems(playlist, {true}, u"MP3 128k"_qs, u"/d/"_qs).at(0).folder, u"/d/PLabc/"_qs);
    // An unknown variant label gives no items at all.
    EXPECT_TRUE(playlistQueueItems(playlist, {true}, u"MP4 721p"_qs, u"/d/"_qs).isEmpty());
}

} // namespace
