#pragma once

#include <QString>
#include <QStringList>

// The files the extractor writes for one job, in the order in which it names them: as
// "[download] Destination: PATH" when it starts a file, or "[download] PATH has already been
// downloaded" when it finds one. It fetches the streams in the order of the format selection,
// so the first is the video stream and the second the audio stream. Only files directly in the
// job's cache folder count: the lines are the extractor's output, never a path to act on
// elsewhere.
class ExtractorPieces {
public:
    void reset(const QString &cacheFolder);
    void feed(const QString &line);

    // The pieces' paths, each once, in the extractor's order.
    const QStringList &paths() const { return paths_; }

    // Gives the pieces their working names: the first becomes videoPath and, when audioPath is
    // not empty, the second becomes audioPath. An existing file is never replaced.
    void nameForAssembly(const QString &videoPath, const QString &audioPath) const;

private:
    QString cacheFolder_;
    QStringList paths_;
};
