#pragma once

#include "sources/SiteAddresses.h"

#include <QString>
#include <QStringList>

// The command lines of the two external tools, exactly as the extractor and the converter
// expect them. Paths are quoted; the watch URL (see watchUrl) always stays one argument.

// What the extractor's command lines adapt to the extractor in use. The defaults, for an old
// extractor or one of unknown version, give the long-standing lines.
struct ExtractorOptions {
    // The extractor skips the streaming manifests through "--extractor-args youtube:skip=dash,hls"
    // and warns about the two options that did it before.
    bool skipManifestsByExtractorArgs = false;
    // node is the only JavaScript runtime, and the extractor must be told to use it.
    bool useNodeRuntime = false;
};

// What the user's download options add to an extractor's command line: options that go
// directly before the link, already quoted, and whether certificates are checked (the options
// that turn the check off are then left out). The defaults change nothing.
struct ExtractorExtras {
    QString beforeLink;
    bool checkCertificates = false;
};

QString probeCommandLine(const QString &extractorPath, const QString &watchAddress,
                         const ExtractorOptions &options = {}, const ExtractorExtras &extras = {});
// The flat listing of a list's videos as one JSON object on one line.
QString playlistCommandLine(const QString &extractorPath, const QString &playlistAddress,
                            const ExtractorOptions &options = {}, const ExtractorExtras &extras = {});
QString downloadCommandLine(const QString &extractorPath, const QString &formatSelection,
                            const QString &cacheFolder, const QString &watchAddress,
                            const ExtractorOptions &options = {}, const ExtractorExtras &extras = {});
// Fetches only the subtitles of the given languages, converted to SubRip by the converter, into
// the cache folder as "Subtitles.<language>.srt".
QString subtitleCommandLine(const QString &extractorPath, const QString &converterPath, const QString &languages,
                            const QString &cacheFolder, const QString &watchAddress,
                            const ExtractorOptions &options = {}, const ExtractorExtras &extras = {});
// " --js-runtimes node" when the options ask for node, else nothing.
QString runtimeOption(const ExtractorOptions &options);
// The link with the extras' options before it.
QString linkWithExtras(const QString &link, const ExtractorExtras &extras);

QString rewrapCommandLine(const QString &converterPath, const QString &input, const QString &output);
QString mp3CommandLine(const QString &converterPath, const QString &input, const QString &bitrate,
                       const QString &output);
QString oggCommandLine(const QString &converterPath, const QString &input, const QString &quality,
                       const QString &output);
QString flacCommandLine(const QString &converterPath, const QString &input, const QString &sampleFormat,
                        const QString &output);
// With subtitle files, every input is mapped and the subtitles become text streams of the
// output's container (MP4: mov_text, MKV: srt).
QString mergeCommandLine(const QString &converterPath, const QString &video, const QString &audio,
                         const QString &output, const QStringList &subtitles = {});

// A path enclosed in double quotes, its quotes escaped so that it splits back unchanged.
QString quotedPath(const QString &path);
