/*
 * Runs one download job from start to placed file. For the main service it runs the extractor,
 * feeding its lines to the piece and progress trackers, then optionally a second extractor run for
 * subtitles; for other sources the owner does the transfer and reports back through transferEnded.
 * complete then finishes as canceled or failed, or assembles: a single piece is placed directly,
 * while merges and audio conversions run the converter into a private job folder and place its
 * output. Every end report checks state_, so reports arriving after finish are dropped.
 */
#include "download/DownloadJob.h"

#include "download/FilePlacement.h"
#include "download/JobFiles.h"
#include "download/SubtitleFiles.h"
#include "process/DosCommand.h"
#include "process/ToolCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Jobs with this source tag run the extractor themselves; any other tag hands the transfer to the
// owner through OnStartOtherTransfer and expects transferEnded.
const QString kMainService = QStringLiteral("YT");

// A tool succeeded only when it ended by itself, normally, with exit code 0: one killed part-way
// prints nothing more, so its last words may be the progress line of a truncated piece.
bool exitedWell(const TDosCommand &tool)
{
    return tool.EndStatus() == esProcess && tool.TerminationSignal() == 0 && tool.ExitCode() == 0;
}

JobFailure failureOf(FailureSource source, const TDosCommand &tool)
{
    JobFailure failure;
    failure.source = source;
    // A tool the runner ended itself was stopped on purpose; only another's signal is news.
    if (tool.EndStatus() == esProcess)
        failure.signal = tool.TerminationSignal();
    failure.exitCode = int(tool.ExitCode());
    return failure;
}

} // namespace

DownloadJob::DownloadJob(QObject *parent)
    : QObject(parent), extractor_(std::make_unique<TDosCommand>()), converter_(std::make_unique<TDosCommand>()),
      placement_(std::make_unique<FilePlacement>()), subtitles_(std::make_unique<TDosCommand>())
{
    placement_->OnEnded = [this](FilePlacement *, const FilePlacementResult &result) { placementEnded(result); };
    extractor_->InputToOutput = false;
    extractor_->MaxTimeAfterBeginning = 0;
    extractor_->MaxTimeAfterLastOutput = 0;
    // A line still being written is reported again once complete; only then does it count, so
    // that a read boundary inside a final "100%" line never counts that line twice.
    extractor_->OnNewLine = [this](TDosCommand *, const QString &line, TOutputType type) {
        if (type != otEntireLine)
            return;
        // Complete lines are both kept as output for failureOutput and passed on to the trackers.
        extractorOutput_.append(line.toUtf8() + '\n');
        DCommNewLine(line);
    };
    extractor_->OnTerminated = [this](TDosCommand *) { extractorEnded(); };
    converter_->OnNewLine = [this](TDosCommand *, const QString &line, TOutputType type) {
        // Any output, even a partial line, counts as a sign of work for watchConverter, while only
        // complete lines are kept.
        converterHeard_ = true;
        if (type == otEntireLine)
            converterOutput_.append(line.toUtf8() + '\n');
    };
    converter_->OnTerminated = [this](TDosCommand *) { converterEnded(); };
    converterWatch_.setInterval(1000);
    connect(&converterWatch_, &QTimer::timeout, this, &DownloadJob::watchConverter);
    subtitles_->OnTerminated = [this](TDosCommand *) { subtitlesEnded(); };
}

// Ending the job's owner ends its tools: the runners kill their children's process groups.
DownloadJob::~DownloadJob()
{
    // The callbacks are cleared before the runners go, so no line or end report from a runner
    // being destroyed reaches a job already half torn down.
    extractor_->OnNewLine = nullptr;
    extractor_->OnTerminated = nullptr;
    converter_->OnNewLine = nullptr;
    converter_->OnTerminated = nullptr;
    subtitles_->OnTerminated = nullptr;
    extractor_.reset();
    converter_.reset();
    subtitles_.reset();
    placement_.reset(); // stops a copy before its folder goes
    removeJobFolder();
}

// Example: two streams always merge; a single ".m4a" is rewrapped because it is tested before
// isAudioExtension; other extensions isAudioExtension accepts are converted, and anything else is
// copied.
AssemblyKind DownloadJob::assemblyKind(const QString &finalExtension, bool twoStream)
{
    if (twoStream)
        return AssemblyKind::Merge;
    if (finalExtension == QLatin1String(".m4a"))
        return AssemblyKind::RewrapAudio;
    if (isAudioExtension(finalExtension))
        return AssemblyKind::ConvertAudio;
    return AssemblyKind::Copy;
}

QString DownloadJob::extractorCommandLine() const
{
    // Empty for other sources, whose jobs never run the extractor; the selection joins the video
    // and audio sources as "video,audio".
    if (request_.sourceTag != kMainService)
        return {};
    QString selection = request_.videoSource;
    if (!request_.audioSource.isEmpty())
        selection += u',' + request_.audioSource;
    return downloadCommandLine(places_.extractorPath, selection, places_.cacheFolder, places_.watchAddress,
                               places_.extractorOptions, request_.options.downloadExtras());
}

void DownloadJob::start(const DownloadJobRequest &request, const DownloadJobPlaces &places)
{
    if (running())
        return;
    request_ = request;
    places_ = places;
    restart();
}

void DownloadJob::formFinalPath(const QString &downloadFolder)
{
    request_.downloadFolder = downloadFolder;
    // The final path comes from uniqueFileName on the folder, base name and extension, and is
    // formed again on every start and retarget.
    finalPath_ = uniqueFileName(downloadFolder, fileBaseName(request_.fileName), fileExtension(request_.fileName));
    if (OnFinalPathChanged)
        OnFinalPathChanged(this);
}

void DownloadJob::restart()
{
    if (running())
        return;
    // Every per-run field is reset here, so a restart after an error or cancel begins from the
    // same state as a first start.
    state_ = DownloadJobState::Running;
    outcome_ = DownloadOutcome::None;
    canceled_ = false;
    failed_ = false;
    placed_ = false;
    failure_ = {};
    pieces_.reset(places_.cacheFolder);
    extractorOutput_ = OutputTail();
    converterOutput_ = OutputTail();
    converterCommandLine_.clear();
    subtitleCommandLine_.clear();
    subtitleFiles_.clear();
    subtitlePaths_.clear();
    subtitlesMissing_ = false;
    subtitlesEmbedded_ = false;
    QDir().mkpath(request_.downloadFolder);
    QDir().mkpath(places_.cacheFolder);
    formFinalPath(request_.downloadFolder);
    tracker_.reset(twoStream());
    if (!keepPieces_)
        cleanCache(places_.cacheFolder);
    if (OnStarted)
        OnStarted(this);
    // Other sources stop here; the job stays Running until the owner's transferEnded completes it.
    if (request_.sourceTag != kMainService) {
        if (OnStartOtherTransfer)
            OnStartOtherTransfer(this);
        return;
    }
    extractor_->CommandLine = extractorCommandLine();
    extractor_->CurrentDir = places_.applicationFolder;
    try {
        extractor_->Execute();
    } catch (const std::exception &) {
        // The job then waits in its first state until the user cancels or closes it.
    }
}

void DownloadJob::cancel()
{
    // Cancel is accepted only while Running: a second cancel, and any cancel once assembly has
    // begun, are ignored.
    if (state_ != DownloadJobState::Running)
        return;
    state_ = DownloadJobState::Canceling;
    canceled_ = true;
    if (OnCanceling)
        OnCanceling(this);
    // Only one step is stopped, in the order placement, extractor, subtitle run; its end report
    // then calls complete or finish, which sees canceled_. With nothing running, a main-service
    // job, or one with no OnStartOtherTransfer, completes at once; otherwise the owner's
    // transferEnded completes it.
    if (placement_->isRunning())
        placement_->cancel(); // its end report completes the job
    else if (request_.sourceTag == kMainService && extractor_->IsRunning())
        extractor_->Stop(); // the end report completes the job
    else if (subtitles_->IsRunning())
        subtitles_->Stop();
    else if (request_.sourceTag == kMainService || !OnStartOtherTransfer)
        complete();
}

void DownloadJob::retarget(const QString &downloadFolder)
{
    if (state_ != DownloadJobState::Running && state_ != DownloadJobState::Canceling)
        return;
    formFinalPath(downloadFolder);
}

void DownloadJob::transferEnded(bool failed)
{
    if (state_ != DownloadJobState::Running && state_ != DownloadJobState::Canceling)
        return;
    // Within a run failed_ only ever turns on, so a later report cannot clear an earlier failure.
    failed_ = failed_ || failed;
    if (failed)
        failure_.source = FailureSource::Transfer;
    complete();
}

void DownloadJob::DCommNewLine(const QString &line)
{
    pieces_.feed(line);
    const ProgressLineResult result = tracker_.feed(line);
    if (OnProgressLine)
        OnProgressLine(this, result);
}

void DownloadJob::extractorEnded()
{
    if (state_ != DownloadJobState::Running && state_ != DownloadJobState::Canceling)
        return;
    // A canceled run is never a failure; otherwise the run failed when the tracker saw an error
    // line or the extractor did not exit by itself with code 0.
    if (!canceled_ && (tracker_.endedWithError() || !exitedWell(*extractor_))) {
        failed_ = true;
        failure_ = failureOf(FailureSource::Extractor, *extractor_);
    }
    // Subtitles are fetched only after a clean, uncanceled main-service download with valid
    // languages; their end report then calls complete.
    if (!failed_ && !canceled_ && wantsSubtitles())
        return fetchSubtitles();
    complete();
}

bool DownloadJob::wantsSubtitles() const
{
    return request_.sourceTag == kMainService && isValidSubtitleLanguages(request_.options.subtitleLanguages);
}

// A second run of the extractor, after the download: its failure costs the subtitles only.
void DownloadJob::fetchSubtitles()
{
    subtitleCommandLine_ =
        ::subtitleCommandLine(places_.extractorPath, places_.converterPath, request_.options.subtitleLanguages,
                              places_.cacheFolder, places_.watchAddress, places_.extractorOptions,
                              request_.options.probeExtras());
    if (OnFetchingSubtitles)
        OnFetchingSubtitles(this);
    subtitles_->CommandLine = subtitleCommandLine_;
    subtitles_->CurrentDir = places_.applicationFolder;
    try {
        subtitles_->Execute();
    } catch (const std::exception &) {
        // A subtitle run that cannot start only marks the subtitles missing; the download itself
        // still completes.
        subtitlesMissing_ = true;
        complete();
    }
}

void DownloadJob::subtitlesEnded()
{
    if (state_ != DownloadJobState::Running && state_ != DownloadJobState::Canceling)
        return;
    // The run's exit status is not consulted: success is judged by the subtitle files found in the
    // cache folder, and none found marks them missing.
    subtitleFiles_ = fetchedSubtitleFiles(places_.cacheFolder);
    subtitlesMissing_ = subtitleFiles_.isEmpty();
    complete();
}

bool DownloadJob::embedsSubtitles(AssemblyKind kind) const
{
    const QString extension = fileExtension(request_.fileName);
    // Example: a merge into "clip.mkv" with embedSubtitles on and one fetched file embeds;
    // "clip.webm" or a single-stream job keeps its subtitles as separate files.
    return kind == AssemblyKind::Merge && request_.options.embedSubtitles && !subtitleFiles_.isEmpty()
        && (extension == QLatin1String(".mp4") || extension == QLatin1String(".mkv"));
}

// Beside the finished file, under its final name (" (n)" included) and the language; an
// existing file is never replaced.
void DownloadJob::placeSubtitles()
{
    if (subtitlesEmbedded_ || subtitleFiles_.isEmpty())
        return;
    const QString base = fileBaseName(finalPath_);
    for (const auto &[language, path] : subtitleFiles_) {
        const QString placed = placeWithoutReplacing(path, request_.downloadFolder, base + u'.' + language,
                                                     QStringLiteral(".srt"), jobFolder_);
        // A language that cannot be placed marks the subtitles missing but does not fail the job.
        if (placed.isEmpty())
            subtitlesMissing_ = true;
        else
            subtitlePaths_.append(placed);
    }
}

void DownloadJob::complete()
{
    // A cancel outranks a failure, and only a job neither canceled nor failed is assembled.
    if (canceled_)
        return finish(DownloadOutcome::Canceled);
    if (failed_)
        return finish(DownloadOutcome::Error);
    assemble();
}

void DownloadJob::assemble()
{
    const QString extension = fileExtension(request_.fileName);
    // The pieces are expected in the cache folder under fixed names: for "clip.mkv" the video is
    // cacheFolder + "Video.mkv" and the audio always "Audio.mp4"; nameForAssembly is given these
    // same paths for main-service jobs.
    const QString videoPath = places_.cacheFolder + QStringLiteral("Video") + extension;
    const QString audioPath = places_.cacheFolder + QStringLiteral("Audio.mp4");
    const AssemblyKind kind = assemblyKind(extension, twoStream());
    if (request_.sourceTag == kMainService)
        pieces_.nameForAssembly(videoPath, twoStream() ? audioPath : QString());
    QDir().mkpath(request_.downloadFolder);

    if (kind == AssemblyKind::Copy) {
        // A missing or empty piece fails the job; the source is Extractor or Transfer depending on
        // who fetched it.
        if (fileSize(videoPath) <= 0) {
            // Its transfer ended without leaving a usable piece.
            failure_.source = request_.sourceTag == kMainService ? FailureSource::Extractor : FailureSource::Transfer;
            return finish(DownloadOutcome::Error);
        }
        // The job stays cancelable while the file is placed.
        jobFolder_ = makeJobFolder(request_.downloadFolder);
        placement_->start(videoPath, request_.downloadFolder, fileBaseName(request_.fileName), extension, jobFolder_);
        return;
    }
    // A merge needs both pieces as files; either one missing fails the job as an extractor
    // failure.
    if (kind == AssemblyKind::Merge && (!QFileInfo(videoPath).isFile() || !QFileInfo(audioPath).isFile())) {
        failure_.source = FailureSource::Extractor;
        return finish(DownloadOutcome::Error);
    }

    // From here state_ is Assembling, so cancel is ignored and only the stall watch can end a
    // converter that does nothing.
    state_ = DownloadJobState::Assembling;
    if (OnAssembling)
        OnAssembling(this, kind);
    QDir().mkpath(places_.cacheFolder);
    if (!QFileInfo(places_.converterPath).isFile()) {
        if (OnConverterMissing)
            OnConverterMissing(this);
        return finish(DownloadOutcome::Error);
    }
    jobFolder_ = makeJobFolder(request_.downloadFolder);
    if (jobFolder_.isEmpty())
        return finish(DownloadOutcome::Error);
    // The converter writes under the final name inside the private folder, so that it infers the
    // container from it and never meets an existing file.
    assemblyOutput_ = jobFolder_ + QFileInfo(finalPath_).fileName();
    const ConversionSettings &conversion = request_.conversion;
    // Whether subtitles go into the container is decided once here and kept, so placeSubtitles
    // later skips the separate files.
    subtitlesEmbedded_ = embedsSubtitles(kind);
    QStringList subtitleInputs;
    if (subtitlesEmbedded_) {
        for (const auto &[language, path] : std::as_const(subtitleFiles_))
            subtitleInputs << path;
    }
    // Merge and ".m4a" keep the streams; ".mp3" and ".ogg" take their settings from
    // request_.conversion, and every other audio extension goes through the flac command line.
    if (kind == AssemblyKind::Merge)
        converterCommandLine_ =
            mergeCommandLine(places_.converterPath, videoPath, audioPath, assemblyOutput_, subtitleInputs);
    else if (extension == QLatin1String(".m4a"))
        converterCommandLine_ = rewrapCommandLine(places_.converterPath, videoPath, assemblyOutput_);
    else if (extension == QLatin1String(".mp3"))
        converterCommandLine_ = mp3CommandLine(places_.converterPath, videoPath, conversion.mp3Bitrate, assemblyOutput_);
    else if (extension == QLatin1String(".ogg"))
        converterCommandLine_ = oggCommandLine(places_.converterPath, videoPath, conversion.oggQuality, assemblyOutput_);
    else
        converterCommandLine_ =
            flacCommandLine(places_.converterPath, videoPath, conversion.flacSampleFormat, assemblyOutput_);
    converter_->CommandLine = converterCommandLine_;
    converter_->CurrentDir = places_.applicationFolder;
    converterHeard_ = false;
    converterStalled_ = false;
    // converterOutputSize_ starts at -1, below any size an existing output file can have.
    converterOutputSize_ = -1;
    try {
        converter_->Execute();
    } catch (const std::exception &) {
        return finish(DownloadOutcome::Error);
    }
    // A stall limit of zero or less leaves the converter unwatched.
    if (converterStallSeconds > 0) {
        converterQuiet_.start();
        converterWatch_.start();
    }
}

// Cancel and close stay refused while the converter runs; a converter that shows no sign of
// work for the stall limit is ended with its process group instead.
void DownloadJob::watchConverter()
{
    if (state_ != DownloadJobState::Assembling || !converter_->IsRunning()) {
        converterWatch_.stop();
        return;
    }
    const qint64 size = fileSize(assemblyOutput_);
    // Example with converterStallSeconds at 30: each tick that heard output or saw the output
    // file's size change restarts the quiet clock; after 30 seconds of ticks with neither, the
    // converter is stopped and the failure marked stalled.
    if (converterHeard_ || size != converterOutputSize_) {
        converterHeard_ = false;
        converterOutputSize_ = size;
        converterQuiet_.start();
        return;
    }
    if (converterQuiet_.elapsed() < qint64(converterStallSeconds) * 1000)
        return;
    converterWatch_.stop();
    converterStalled_ = true;
    converter_->Stop(); // its end report ends the job
}

void DownloadJob::converterEnded()
{
    converterWatch_.stop();
    // The watch is stopped first so it cannot fire again; a converter end arriving outside
    // assembly, such as after finish, is dropped.
    if (state_ != DownloadJobState::Assembling)
        return;
    // A converter that was killed or reported a failure may have left a partial file behind.
    if (!exitedWell(*converter_) || fileSize(assemblyOutput_) <= 0) {
        failure_ = failureOf(FailureSource::Converter, *converter_);
        // stalled marks that the converter was ended by the watch rather than by its own failure.
        failure_.stalled = converterStalled_;
        return finish(DownloadOutcome::Error);
    }
    // The converter output, already under its final name, is placed with the final path's
    // extension.
    placement_->start(assemblyOutput_, request_.downloadFolder, fileBaseName(request_.fileName),
                      fileExtension(finalPath_), jobFolder_);
}

void DownloadJob::placementEnded(const FilePlacementResult &result)
{
    if (state_ == DownloadJobState::Ended || state_ == DownloadJobState::Idle)
        return;
    if (canceled_) {
        if (!result.path.isEmpty())
            QFile::remove(result.path); // placed just before the cancel arrived
        return finish(DownloadOutcome::Canceled);
    }
    if (result.path.isEmpty()) {
        // failure_ is cleared first, so a placement failure carries no exit code or signal from
        // earlier tools.
        failure_ = {};
        failure_.source = FailureSource::Placement;
        failure_.systemReason = result.reason;
        return finish(DownloadOutcome::Error);
    }
    placed_ = true;
    // finalPath_ takes the path the placement actually used, and the subtitles are named after it.
    finalPath_ = result.path;
    placeSubtitles();
    finish(DownloadOutcome::Done);
}

int DownloadJob::extractorExitCode() const
{
    // The last extractor run's exit code; the subtitle run uses its own runner and does not change
    // it.
    return int(extractor_->ExitCode());
}

QString DownloadJob::failureOutput() const
{
    switch (failure_.source) {
    case FailureSource::Extractor: return QString::fromUtf8(extractorOutput_.bytes());
    case FailureSource::Converter: return QString::fromUtf8(converterOutput_.bytes());
    case FailureSource::None:
    case FailureSource::Placement:
    case FailureSource::Transfer: break;
    }
    return {};
}

void DownloadJob::finish(DownloadOutcome outcome)
{
    // The cleanup runs before the state changes and OnEnded, so the owner's handler finds the job
    // folder gone and state_ Ended with the outcome set.
    converterWatch_.stop();
    removeJobFolder();
    if (!keepPieces_)
        cleanCache(places_.cacheFolder);
    outcome_ = outcome;
    state_ = DownloadJobState::Ended;
    if (OnEnded)
        OnEnded(this, outcome);
}

void DownloadJob::removeJobFolder()
{
    // Paths are cleared so a second call, from finish and then the destructor, does nothing.
    if (!jobFolder_.isEmpty())
        QDir(jobFolder_).removeRecursively();
    jobFolder_.clear();
    assemblyOutput_.clear();
}
