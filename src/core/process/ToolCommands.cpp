/*
 * Builds the extractor's and the converter's command lines as single strings by plain
 * concatenation, with each tool's options in a fixed order. The program path is wrapped in double
 * quotes as it stands, while every file path goes through quotedPath. The four extractor lines use
 * linkWithExtras for the link and end with runtimeOption. The user's extras therefore always sit
 * directly before the link, and the runtime choice always comes last.
 */
#include "process/ToolCommands.h"

#include "process/CommandLineSplit.h"

namespace {

QString quotedProgram(const QString &path)
{
    return u'"' + path + u'"';
}

} // namespace

QString quotedPath(const QString &path)
{
    const QString quoted = quoteArgument(path);
    // quoteArgument may return the path unquoted. The extra wrapping makes every path come out in
    // double quotes, and a result that is already quoted is used unchanged.
    return quoted.startsWith(u'"') ? quoted : u'"' + quoted + u'"';
}

QString runtimeOption(const ExtractorOptions &options)
{
    return options.useNodeRuntime ? QStringLiteral(" --js-runtimes node") : QString();
}

QString linkWithExtras(const QString &link, const ExtractorExtras &extras)
{
    // With beforeLink "-a b" and link L the result is "-a b L". An empty beforeLink gives L alone,
    // with no stray space.
    return extras.beforeLink.isEmpty() ? link : extras.beforeLink + u' ' + link;
}

QString probeCommandLine(const QString &extractorPath, const QString &watchAddress, const ExtractorOptions &options,
                         const ExtractorExtras &extras)
{
    // When the options say the extractor takes --extractor-args, the one combined skip option is
    // used; otherwise the two older flags are. If certificate checking is off, the option that
    // disables it is added as well.
    const QString skipManifests = options.skipManifestsByExtractorArgs
        ? QStringLiteral(" --extractor-args youtube:skip=dash,hls")
        : QStringLiteral(" --youtube-skip-dash-manifest --youtube-skip-hls-manifest");
    return quotedProgram(extractorPath)
        + QStringLiteral(" --no-cache-dir --no-warnings --no-progress --quiet --list-formats ")
        + linkWithExtras(watchAddress, extras) + skipManifests
        + (extras.checkCertificates ? QString() : QStringLiteral(" --no-check-certificate")) + runtimeOption(options);
}

QString playlistCommandLine(const QString &extractorPath, const QString &playlistAddress,
                            const ExtractorOptions &options, const ExtractorExtras &extras)
{
    return quotedProgram(extractorPath) + QStringLiteral(" --flat-playlist -J --no-warnings ")
        + linkWithExtras(playlistAddress, extras) + runtimeOption(options);
}

QString downloadCommandLine(const QString &extractorPath, const QString &formatSelection,
                            const QString &cacheFolder, const QString &watchAddress, const ExtractorOptions &options,
                            const ExtractorExtras &extras)
{
    // cacheFolder is joined to the file name without a separator, so it must end with one. The
    // extractor fills in %(format_id)s and %(ext)s, which gives one file per downloaded format.
    return quotedProgram(extractorPath) + QStringLiteral(" --no-part --no-cache-dir --no-warnings")
        + (extras.checkCertificates ? QString() : QStringLiteral(" --no-check-certificates"))
        + QStringLiteral(" --newline --no-playlist -f ") + formatSelection + QStringLiteral(" -o ")
        + quotedPath(cacheFolder + QStringLiteral("media-019.f%(format_id)s.%(ext)s")) + u' '
        + linkWithExtras(watchAddress, extras) + runtimeOption(options);
}

QString subtitleCommandLine(const QString &extractorPath, const QString &converterPath, const QString &languages,
                            const QString &cacheFolder, const QString &watchAddress, const ExtractorOptions &options,
                            const ExtractorExtras &extras)
{
    return quotedProgram(extractorPath) + QStringLiteral(" --no-part --no-cache-dir --no-warnings")
        + (extras.checkCertificates ? QString() : QStringLiteral(" --no-check-certificates"))
        + QStringLiteral(" --no-playlist --skip-download --write-subs --write-auto-subs --sub-langs ") + languages
        + QStringLiteral(" --convert-subs srt --ffmpeg-location ") + quotedPath(converterPath)
        + QStringLiteral(" -o ") + quotedPath(cacheFolder + QStringLiteral("Subtitles.%(ext)s")) + u' '
        + linkWithExtras(watchAddress, extras) + runtimeOption(options);
}

QString rewrapCommandLine(const QString &converterPath, const QString &input, const QString &output)
{
    return quotedProgram(converterPath) + QStringLiteral(" -i ") + quotedPath(input) + QStringLiteral(" -c copy ")
        + quotedPath(output);
}

QString mp3CommandLine(const QString &converterPath, const QString &input, const QString &bitrate,
                       const QString &output)
{
    // Audio is resampled to 44100 Hz stereo. The bitrate is inserted unquoted, so it must be a
    // single token the converter accepts.
    return quotedProgram(converterPath) + QStringLiteral(" -i ") + quotedPath(input)
        + QStringLiteral(" -vn -ar 44100 -ac 2 -ab ") + bitrate + QStringLiteral(" -acodec libmp3lame ")
        + quotedPath(output);
}

QString oggCommandLine(const QString &converterPath, const QString &input, const QString &quality,
                       const QString &output)
{
    return quotedProgram(converterPath) + QStringLiteral(" -i ") + quotedPath(input) + QStringLiteral(" -vn -aq ")
        + quality + QStringLiteral(" -acodec libvorbis ") + quotedPath(output);
}

QString flacCommandLine(const QString &converterPath, const QString &input, const QString &sampleFormat,
                        const QString &output)
{
    // Only the exact value s16 adds a sample-format option. Any other value, empty included,
    // leaves the converter's default.
    const QString options = sampleFormat == QLatin1String("s16") ? QStringLiteral(" -vn -sample_fmt s16 -acodec flac ")
                                                                 : QStringLiteral(" -vn -acodec flac ");
    return quotedProgram(converterPath) + QStringLiteral(" -i ") + quotedPath(input) + options + quotedPath(output);
}

QString mergeCommandLine(const QString &converterPath, const QString &video, const QString &audio,
                         const QString &output, const QStringList &subtitles)
{
    const bool matroska = output.endsWith(QLatin1String(".mkv"));
    // The video is input 0 and the audio input 1; subtitle files follow as inputs 2 and on.
    QString inputs = QStringLiteral(" -i ") + quotedPath(video) + QStringLiteral(" -i ") + quotedPath(audio);
    QString maps;
    for (qsizetype index = 0; index < subtitles.size(); ++index)
        inputs += QStringLiteral(" -i ") + quotedPath(subtitles.at(index));
    // Maps are written only when there are subtitles. Two subtitle files give -map 0 through -map
    // 3, one per input; without subtitles the converter picks the streams itself.
    if (!subtitles.isEmpty()) {
        for (qsizetype index = 0; index < subtitles.size() + 2; ++index)
            maps += QStringLiteral(" -map ") + QString::number(index);
    }
    QString copy = QStringLiteral(" -c copy");
    if (!subtitles.isEmpty())
        copy += matroska ? QStringLiteral(" -c:s srt") : QStringLiteral(" -c:s mov_text");
    // Output ending in .mkv gets -strict experimental after the codec options; any other name
    // takes the MP4 branch.
    copy += matroska ? QStringLiteral(" -strict experimental ") : QStringLiteral(" ");
    return quotedProgram(converterPath) + inputs + maps + copy + quotedPath(output);
}
