#pragma once

#include "sources/SiteAddresses.h"

#include <QString>

// The command lines of the two external tools, exactly as the extractor and the converter
// expect them. Paths are quoted; the watch URL (see watchUrl) always stays one argument.

QString probeCommandLine(const QString &extractorPath, const QString &watchAddress);
QString downloadCommandLine(const QString &extractorPath, const QString &formatSelection,
                            const QString &cacheFolder, const QString &watchAddress);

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
