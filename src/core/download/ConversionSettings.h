#pragma once

#include <QString>

// How an audio job converts: chosen from the label of the clicked variant. A setting changes only
// for a label of its own kind and keeps its previous value otherwise.
struct ConversionSettings {
    QString mp3Bitrate = QStringLiteral("192k");
    QString oggQuality = QStringLiteral("6");
    QString flacSampleFormat = QStringLiteral("s16");

    // Takes the setting a variant label stands for (" MP3 192k", " OGG 64k", " FLAC 16b" ...).
    void takeFromLabel(const QString &label);
};
