#pragma once

#include "sources/SiteAddresses.h"

#include <QString>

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

QString probeCommandLine(const QString &extractorPath, const QString &watchAddress,
                         const ExtractorOptions &options = {});
QString downloadCommandLine(const QString &extractorPath, const QString &formatSelection,
                            const QString &cacheFolder, const QString &watchAddress,
                            const ExtractorOptions &options = {});

QString rewrapCommandLine(const QString &converterPath, const QString &input, const QString &output);
QString mp3CommandLine(const QString &converterPath, const QString &input, const QString &bitrate,
                       const QString &output);
QString oggCommandLine(const QString &converterPath, const QString &input, const QString &quality,
                       const QString &output);
QString flacCommandLine(const QString &converterPath, const QString &input, const QString &sampleFormat,
                        const QString &output);
QString mergeCommandLine(const QString &converterPath, const QString &video, const QString &audio,
                         const QString &output);

// A path enclosed in double quotes, its quotes escaped so that it splits back unchanged.
QString quotedPath(const QString &path);
