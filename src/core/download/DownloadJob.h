#pragma once

#include "download/ConversionSettings.h"
#include "download/ExtractorPieces.h"
#include "download/ProgressLineTracker.h"
#include "options/DownloadOptions.h"
#include "process/OutputTail.h"
#include "process/ToolCommands.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class FilePlacement;
struct FilePlacementResult;
class TDosCommand;

// What a download job is started with.
struct DownloadJobRequest {
    QString fileName;       // the finished file's name, without folder
    QString downloadFolder; // ends with "/"
    QString sourceTag;      // "YT": the extractor fetches it; "XV": a direct download
    QString title;
    QString videoId;
    QString audioSource;    // empty: a single-stream job
    QString videoSource;
    ConversionSettings conversion;
    DownloadOptions options; // sign-in, subtitles and speed limit of extractor jobs
};

// Where the job's tools and working files are.
struct DownloadJobPlaces {
    QString applicationFolder; // the extractor's working folder
    QString cacheFolder;       // the extractor's pieces; ends with "/"
    QString extractorPath;
    QString converterPath;
    QString watchAddress;      // the watch page of the job's video
    ExtractorOptions extractorOptions; // how the command line suits the extractor in use
};

enum class DownloadJobState { Idle, Running, Canceling, Assembling, Ended };
enum class DownloadOutcome { None, Done, Canceled, Error };

// Which step of a job that ended in error failed, for diagnosing it.
enum class FailureSource { None, Extractor, Converter, Placement, Transfer };

// How the failed step failed beyond what its tool printed, so that the cause the user reads
// names that step: the signal that ended a tool, the converter's stall, or the system's reason
// why placing the finished file failed.
struct JobFailure {
    FailureSource source = FailureSource::None;
    int signal = 0;       // the signal that ended the failing tool by itself; 0 when none did
    bool stalled = false; // the converter did nothing for the stall limit and was ended
    int exitCode = 0;     // the failing tool's exit code
    QString systemReason; // why placing the finished file failed ("File name too long")
};

// How the converter is used for the finished pieces; Copy needs no converter.
enum class AssemblyKind { None, Copy, RewrapAudio, ConvertAudio, Merge };

// One download: the extractor's run with its progress lines, the pieces' working names, their
// assembly by the converter in a private folder and the placement of the finished file under a
// name that no other file has. All of it runs on the owner's thread and reports through the On...
// callbacks; nothing here waits.
class DownloadJob : public QObject {
    Q_OBJECT
public:
    explicit DownloadJob(QObject *parent = nullptr);
    ~DownloadJob() override;

    // Prepares the job values and starts the transfer.
    void start(const DownloadJobRequest &request, const DownloadJobPlaces &places);
    // Starts the prepared job again (after an error or a cancel).
    void restart();
    // Stops the running transfer; the job then ends as canceled once its tool has ended.
    void cancel();
    // A job whose pieces folder is its own (a queue item's) keeps partly fetched pieces under the
    // extractor's names when it fails or is stopped, so that a later run continues them; the
    // folder's owner removes it.
    void setKeepPieces(bool keep) { keepPieces_ = keep; }
    // Moves the finished file's place to another folder while the transfer runs.
    void retarget(const QString &downloadFolder);
    // A transfer other than the extractor's (the direct download) reports its end here.
    void transferEnded(bool failed);
    // One output line of the extractor: read by the progress tracker and reported.
    void DCommNewLine(const QString &line);

    DownloadJobState state() const { return state_; }
    DownloadOutcome outcome() const { return outcome_; }
    bool running() const { return state_ == DownloadJobState::Running || state_ == DownloadJobState::Canceling
                                  || state_ == DownloadJobState::Assembling; }
    bool assembling() const { return state_ == DownloadJobState::Assembling; }
    bool twoStream() const { return !request_.audioSource.isEmpty(); }
    const DownloadJobRequest &request() const { return request_; }
    const DownloadJobPlaces &places() const { return places_; }
    const QString &finalPath() const { return finalPath_; }
    const ProgressLineTracker &progress() const { return tracker_; }
    // The extractor's command line of the running job; empty for direct downloads.
    QString extractorCommandLine() const;
    // The converter's command line of the last assembly; empty when none ran.
    const QString &converterCommandLine() const { return converterCommandLine_; }
    // The subtitle run's command line of the last job; empty when it wanted no subtitles.
    const QString &subtitleCommandLine() const { return subtitleCommandLine_; }
    // The subtitles were wanted but none could be fetched or placed; the video is still done.
    bool subtitlesMissing() const { return subtitlesMissing_; }
    // The subtitle files placed beside the finished file.
    const QStringList &subtitlePaths() const { return subtitlePaths_; }
    // After an error: the step that failed, how, and the last 64 KiB of what its tool printed.
    FailureSource failureSource() const { return failure_.source; }
    const JobFailure &failure() const { return failure_; }
    QString failureOutput() const;
    int extractorExitCode() const;

    // The converter is ended, and the job with it, once it has printed nothing and its output
    // file has not grown for this long: a hung network share or a stuck input would otherwise
    // hold the job, and every later one, for good.
    int converterStallSeconds = 120;

    std::function<void(DownloadJob *)> OnStarted;
    std::function<void(DownloadJob *, const ProgressLineResult &)> OnProgressLine;
    std::function<void(DownloadJob *)> OnFinalPathChanged;
    std::function<void(DownloadJob *)> OnCanceling;
    // The video is downloaded; the extractor now fetches its subtitles.
    std::function<void(DownloadJob *)> OnFetchingSubtitles;
    std::function<void(DownloadJob *, AssemblyKind)> OnAssembling;
    // The converter is not where it must be; the owner tells the user. The job ends in error.
    std::function<void(DownloadJob *)> OnConverterMissing;
    std::function<void(DownloadJob *, DownloadOutcome)> OnEnded;
    // Starts a transfer of a source other than "YT"; it reports its end through transferEnded.
    std::function<void(DownloadJob *)> OnStartOtherTransfer;

    // The kind of assembly a job of this shape needs.
    static AssemblyKind assemblyKind(const QString &finalExtension, bool twoStream);

private:
    void formFinalPath(const QString &downloadFolder);
    void extractorEnded();
    bool wantsSubtitles() const;
    void fetchSubtitles();
    void subtitlesEnded();
    bool embedsSubtitles(AssemblyKind kind) const;
    void placeSubtitles();
    void complete();
    void assemble();
    void converterEnded();
    void placementEnded(const FilePlacementResult &result);
    void watchConverter();
    void finish(DownloadOutcome outcome);
    void removeJobFolder();

    DownloadJobRequest request_;
    DownloadJobPlaces places_;
    DownloadJobState state_ = DownloadJobState::Idle;
    DownloadOutcome outcome_ = DownloadOutcome::None;
    ProgressLineTracker tracker_;
    QString finalPath_;
    QString jobFolder_;
    QString assemblyOutput_;
    QString converterCommandLine_;
    QString subtitleCommandLine_;
    QList<std::pair<QString, QString>> subtitleFiles_; // language and file in the cache folder
    QStringList subtitlePaths_;
    bool subtitlesMissing_ = false;
    bool subtitlesEmbedded_ = false;
    bool canceled_ = false;
    bool failed_ = false;
    bool placed_ = false;
    JobFailure failure_;
    ExtractorPieces pieces_;
    QTimer converterWatch_;
    QElapsedTimer converterQuiet_;
    qint64 converterOutputSize_ = -1;
    bool converterHeard_ = false;
    bool converterStalled_ = false;
    bool keepPieces_ = false;
    OutputTail extractorOutput_;
    OutputTail converterOutput_;
    std::unique_ptr<TDosCommand> extractor_;
    std::unique_ptr<TDosCommand> converter_;
    std::unique_ptr<FilePlacement> placement_;
    std::unique_ptr<TDosCommand> subtitles_;
};
