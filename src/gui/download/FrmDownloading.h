#pragma once

#include "download/DirectDownload.h"
#include "diagnosis/FailureDiagnoser.h"
#include "download/DownloadJob.h"
#include "download/FileActions.h"
#include "formats/FormatCatalogue.h"
#include "platform/AppFolders.h"
#include "sources/SiteAddresses.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class TVistaProBar;

// What the download window needs of the main window: texts, folders and the controls it
// changes there while a job runs.
struct DownloadWindowHost {
    QWidget *mainWindow = nullptr;
    AppFolders folders;
    SiteAddresses sites;
    TextLookup text;
    std::function<void()> hidePopups;                      // history drop-down and message strip
    std::function<void(bool enabled)> setMenusEnabled;     // the history and language menus
    std::function<void(bool enabled)> setFolderChoiceEnabled; // the download folder choice
    std::function<void(int position)> setGauge;            // the main window's thin progress line
    std::function<void(const QString &videoId, const QString &title)> addToHistory;
    // A finished job's row of the variant list gets its file (when the list still shows its video).
    std::function<void(const FormatEntry &row, const QString &path)> markDownloaded;
    // The converter has gone from the application folder: the user is told, the program ends.
    std::function<void()> converterMissing;
    // How the extractor's command line suits the extractor in use.
    ExtractorOptions extractorOptions;
    // The download options a job starts with (sign-in, subtitles, speed limit).
    std::function<DownloadOptions()> downloadOptions;
    // No job runs any more (it ended, or the window closed): the download queue may go on.
    std::function<void()> jobEnded;
};

// What one job is started with: the values of "start download job".
struct DownloadStart {
    QString fileName;
    QString folder;        // the download folder, ending with "/"
    std::optional<FormatEntry> row; // none for a second-site job
    QString sourceTag;     // "YT" or "XV"
    QString title;
    QString videoId;
    QString audioSource;
    QString videoSource;
    ConversionSettings conversion;
};

// Job values shared by the whole process.
struct DownloadJobValues {
    bool windowOpen = false;
    bool running = false;
    QPoint lastWindowPosition{-1, -1};
};

// The small window in which one download job runs and ends: file name, status, the glossy bar,
// and Play, Open Folder and Cancel/Close. Created for the first job, reused while open, freed
// when closed; it stays above the main window. It only shows the job (DownloadJob) and wires the
// buttons to it.
class TFrmDownloading : public QDialog {
    Q_OBJECT
public:
    ~TFrmDownloading() override;

    static DownloadJobValues &jobValues();
    // The open window, or none.
    static TFrmDownloading *instance();

    // Starts a job, creating the window when it is not open. Refuses (returns none) while a job
    // runs.
    static TFrmDownloading *startDownloadJob(const DownloadStart &start, const DownloadWindowHost &host);

    // Starts the prepared job again with its source tag.
    void Dwld(const QString &servicio);
    // The user picked another download folder while the job runs: the file goes there.
    void retarget(const QString &folder);
    bool assembling() const { return job_.assembling(); }
    bool running() const { return job_.running(); }

    DownloadJob &job() { return job_; }
    // The HTTP mode's two transfers (HTTPGet1, HTTPGet2).
    DirectDownload &directDownload() { return http_; }
    const DownloadStart &currentStart() const { return start_; }

    static constexpr int kClientWidth = 449;
    static constexpr int kClientHeight = 129;
    // A failure's cause, and its fix under it, begin under the status line.
    static constexpr int kFailureTop = 52;
    static constexpr int kFailureGap = 4;

    QFrame *Panel1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LblCausa = nullptr;    // the cause of a failure, wrapped on lines of its own under the status
    QLabel *LblSolucion = nullptr; // what the user can do about it, under the cause
    TVistaProBar *VistaProBar1 = nullptr;
    QFrame *Bevel1 = nullptr;
    QPushButton *BtnPlay = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnCancelar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    explicit TFrmDownloading(const DownloadWindowHost &host);

    void createControls();
    void FormCreate();
    void FormDestroy();
    void wireJob();
    QString text(const QString &key) const;
    QString spaced(const QString &key) const;
    void showFileName();
    void setProgress(int value);
    QString progressPrefix(ProgressPart part) const;

    void jobStarted();
    void progressLine(const ProgressLineResult &result);
    void jobCanceling();
    void jobAssembling(AssemblyKind kind);
    void jobEnded(DownloadOutcome outcome);
    void diagnoseError();
    void showFailure(const Diagnosis &diagnosis, const FixContext &context);
    void showCauseLines(const QString &line, const QString &detail);
    void hideFailure();
    void growBy(int height);

    // HTTP mode (source tag "XV").
    void startHttpTransfers();
    void HTTPGet1Progress(qint64 totalSize, qint64 readed);
    void waitingForAudio();

    void BtnCancelarClick();
    void BtnOpenClick();
    void BtnPlayClick();
    void openFolderCase();

    DownloadWindowHost host_;
    DownloadStart start_;
    DownloadJob job_;
    DirectDownload http_;
    FailureDiagnoser diagnoser_;
    int failureHeight_ = 0; // what the failure's lines add to the window's height
};
