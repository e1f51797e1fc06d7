#pragma once

#include "download/DownloadJob.h"
#include "support/TestFolders.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// A world for download tests: temporary folders, an application folder whose extractor is the
// fake extractor (copying small real media pieces made with ffmpeg) and whose converter is the
// real ffmpeg.
struct ExtractorBehaviour {
    QString end;          // "", "error", "nofile", "kill", "fixup" or "status"
    int steps = 4;
    int delayMs = 5;
    QString pidFile;
    int splitMs = 0;      // the final "100%" line of each piece comes in two parts this far apart
};

class DownloadWorld {
public:
    DownloadWorld();

    const AppFolders &folders() const { return world_.folders(); }
    QString root() const { return world_.root(); }
    QString downloadFolder() const { return world_.root() + QStringLiteral("Downloads/"); }

    void setExtractor(const ExtractorBehaviour &behaviour);
    // The installed yt-dlp behind the launcher (see LoopbackSite); each run appends a line
    // "--- run" and then its arguments, one per line, to the log.
    void setRealExtractor(const QString &argumentLog);
    // The converter, optionally limited to a number of 1 KiB blocks per written file.
    void setConverter(int fileSizeLimitBlocks = 0);
    // A converter that writes an empty file and ends.
    void setEmptyConverter();
    // A converter of its own: a shell script body.
    void setConverterScript(const QByteArray &body) { writeScript(QStringLiteral("zedida.d32"), body); }

    DownloadJobPlaces places(const QString &videoId = QStringLiteral("TypicalVid1")) const;

    // The small real media pieces by format id: 137.mp4, 140.m4a, 248.webm, 249.webm, 250.webm,
    // 251.webm, 18.mp4.
    static QString mediaFolder();

private:
    void writeScript(const QString &name, const QByteArray &body);

    TestFolders world_;
};

// The stream kinds of a media file ("video", "audio"), read with ffprobe.
QStringList streamKinds(const QString &path);
// The audio codec and sample format of a media file ("flac s16"), read with ffprobe.
QString audioCodecAndFormat(const QString &path);

// A list of texts written as plain literals.
QStringList texts(std::initializer_list<const char *> items);

// Ids of processes still alive whose command line mentions the text.
QList<qint64> processesMentioning(const QString &text);
