#include "download/DownloadJob.h"

#include "download/FilePlacement.h"
#include "download/JobFiles.h"
#include "process/DosCommand.h"
#include "process/ToolCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kMainService = QStringLiteral("YT");

} // namespace

DownloadJob::DownloadJob(QObject *parent)
    : QObject(parent), extractor_(std::make_unique<TDosCommand>()), converter_(std::make_unique<TDosCommand>()),
      placement_(std::make_unique<FilePlacement>())
{
    placement_->OnEnded = [this](FilePlacement *, const FilePlacementResult &result) { placementEnded(result); };
    extractor_->InputToOutput = false;
    extractor_->MaxTimeAfterBeginning = 0;
    extractor_->MaxTimeAfterLastOutput = 0;
    extractor_->OnNewLine = [this](TDosCommand *, const QString &line, TOutputType type) {
        if (type == otEntireLine)
            extractorOutput_.append(line.toUtf8() + '\n');
        DCommNewLine(line);
    };
    extractor_->OnTerminated = [this](TDosCommand *) { extractorEnded(); };
    converter_->OnNewLine = [this](TDosCommand *, const QString &line, TOutputType type) {
        if (type == otEntireLine)
            converterOutput_.append(line.toUtf8() + '\n');
    };
    converter_->OnTerminated = [this](TDosCommand *) { converterEnded(); };
}

// Ending the job's owner ends its tools: the runners kill their children's process groups.
DownloadJob::~DownloadJob()
{
    extractor_->OnNewLine = nullptr;
    extractor_->OnTerminated = nullptr;
    converter_->OnNewLine = nullptr;
    converter_->OnTerminated = nullptr;
    extractor_.reset();
    converter_.reset();
    placement_.reset(); // stops a copy before its folder goes
    removeJobFolder();
}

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
    if (request_.sourceTag != kMainService)
        return {};
    QString selection = request_.videoSource;
    if (!request_.audioSource.isEmpty())
        selection += u',' + request_.audioSource;
    return downloadCommandLine(places_.extractorPath, selection, places_.cacheFolder, places_.watchAddress,
                               places_.extractorOptions);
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
    finalPath_ = uniqueFileName(downloadFolder, fileBaseName(request_.fileName), fileExtension(request_.fileName));
    if (OnFinalPathChanged)
        OnFinalPathChanged(this);
}

void DownloadJob::restart()
{
    if (running())
        return;
    state_ = DownloadJobState::Running;
    outcome_ = DownloadOutcome::None;
    canceled_ = false;
    failed_ = false;
    placed_ = false;
    failureSource_ = FailureSource::None;
    placementFailure_.clear();
    extractorOutput_ = OutputTail();
    converterOutput_ = OutputTail();
    converterCommandLine_.clear();
    QDir().mkpath(request_.downloadFolder);
    QDir().mkpath(places_.cacheFolder);
    formFinalPath(request_.downloadFolder);
    tracker_.reset(twoStream());
    cleanCache(places_.cacheFolder);
    if (OnStarted)
        OnStarted(this);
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
    if (state_ != DownloadJobState::Running)
        return;
    state_ = DownloadJobState::Canceling;
    canceled_ = true;
    if (OnCanceling)
        OnCanceling(this);
    if (placement_->isRunning())
        placement_->cancel(); // its end report completes the job
    else if (request_.sourceTag == kMainService && extractor_->IsRunning())
        extractor_->Stop(); // the end report completes the job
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
    failed_ = failed_ || failed;
    if (failed)
        failureSource_ = FailureSource::Transfer;
    complete();
}

void DownloadJob::DCommNewLine(const QString &line)
{
    const ProgressLineResult result = tracker_.feed(line);
    if (OnProgressLine)
        OnProgressLine(this, result);
}

void DownloadJob::extractorEnded()
{
    if (state_ != DownloadJobState::Running && state_ != DownloadJobState::Canceling)
        return;
    if (tracker_.endedWithError()) {
        failed_ = true;
        failureSource_ = FailureSource::Extractor;
    }
    complete();
}

void DownloadJob::complete()
{
    const QString extension = fileExtension(request_.fileName);
    if (request_.sourceTag == kMainService)
        nameDownloadedPieces(places_.cacheFolder, extension);
    if (canceled_)
        return finish(DownloadOutcome::Canceled);
    if (failed_)
        return finish(DownloadOutcome::Error);
    assemble();
}

void DownloadJob::assemble()
{
    const QString extension = fileExtension(request_.fileName);
    const QString videoPath = places_.cacheFolder + QStringLiteral("Video") + extension;
    const QString audioPath = places_.cacheFolder + QStringLiteral("Audio.mp4");
    const AssemblyKind kind = assemblyKind(extension, twoStream());
    QDir().mkpath(request_.downloadFolder);

    if (kind == AssemblyKind::Copy) {
        if (fileSize(videoPath) <= 0) {
            failureSource_ = FailureSource::Extractor; // it ended without leaving a usable piece
            return finish(DownloadOutcome::Error);
        }
        // The job stays cancelable while the file is placed.
        jobFolder_ = makeJobFolder(request_.downloadFolder);
        placementSource_ = FailureSource::Extractor;
        placement_->start(videoPath, request_.downloadFolder, fileBaseName(request_.fileName), extension, jobFolder_);
        return;
    }
    if (kind == AssemblyKind::Merge && (!QFileInfo(videoPath).isFile() || !QFileInfo(audioPath).isFile())) {
        failureSource_ = FailureSource::Extractor;
        return finish(DownloadOutcome::Error);
    }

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
    if (kind == AssemblyKind::Merge)
        converterCommandLine_ = mergeCommandLine(places_.converterPath, videoPath, audioPath, assemblyOutput_);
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
    try {
        converter_->Execute();
    } catch (const std::exception &) {
        finish(DownloadOutcome::Error);
    }
}

void DownloadJob::converterEnded()
{
    if (state_ != DownloadJobState::Assembling)
        return;
    // A converter that was killed or reported a failure may have left a partial file behind.
    const bool converted = converter_->EndStatus() == esProcess && converter_->ExitCode() == 0
        && fileSize(assemblyOutput_) > 0;
    if (!converted) {
        failureSource_ = FailureSource::Converter;
        return finish(DownloadOutcome::Error);
    }
    placementSource_ = FailureSource::Converter;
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
        failureSource_ = placementSource_;
        placementFailure_ = result.reason;
        return finish(DownloadOutcome::Error);
    }
    placed_ = true;
    finalPath_ = result.path;
    finish(DownloadOutcome::Done);
}

int DownloadJob::extractorExitCode() const
{
    return int(extractor_->ExitCode());
}

QString DownloadJob::failureOutput() const
{
    switch (failureSource_) {
    case FailureSource::Extractor: return QString::fromUtf8(extractorOutput_.bytes());
    case FailureSource::Converter: return QString::fromUtf8(converterOutput_.bytes());
    case FailureSource::None:
    case FailureSource::Transfer: break;
    }
    return {};
}

void DownloadJob::finish(DownloadOutcome outcome)
{
    removeJobFolder();
    cleanCache(places_.cacheFolder);
    outcome_ = outcome;
    state_ = DownloadJobState::Ended;
    if (OnEnded)
        OnEnded(this, outcome);
}

void DownloadJob::removeJobFolder()
{
    if (!jobFolder_.isEmpty())
        QDir(jobFolder_).removeRecursively();
    jobFolder_.clear();
    assemblyOutput_.clear();
}
