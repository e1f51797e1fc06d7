/*
 * Sets at most one conversion setting from a variant label by comparing the lowercased, trimmed
 * label against fixed label texts; a label matching none leaves all three settings as they were.
 */
#include "download/ConversionSettings.h"

#include "platform/TextLines.h"

void ConversionSettings::takeFromLabel(const QString &label)
{
    const QString key = trimControlAndBlank(label.toLower());
    static const char *const kBitrates[] = {"320k", "256k", "192k", "160k", "128k", "96k", "64k"};
    for (const char *bitrate : kBitrates)
        if (key == QLatin1String("mp3 ") + QLatin1String(bitrate))
            mp3Bitrate = QLatin1String(bitrate);
    // Each ogg label bitrate is paired with the value stored, so "ogg 64k" sets oggQuality to "0".
    static const char *const kOggQualities[][2] = {{"320k", "9"}, {"256k", "8"}, {"192k", "6"}, {"160k", "5"},
                                                   {"128k", "4"}, {"96k", "2"},  {"64k", "0"}};
    for (const auto &quality : kOggQualities)
        if (key == QLatin1String("ogg ") + QLatin1String(quality[0]))
            oggQuality = QLatin1String(quality[1]);
    if (key == QLatin1String("flac 16b"))
        flacSampleFormat = QStringLiteral("s16");
    else if (key == QLatin1String("flac 24b"))
        flacSampleFormat.clear();
}
