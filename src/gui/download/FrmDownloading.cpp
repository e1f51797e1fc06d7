/*
 * The download progress dialog. Only one exists at a time, remembered in openWindow.
 * startDownloadJob reuses or creates it and stores the start, then Dwld builds the request and
 * starts job_. The callbacks set up in wireJob drive the labels, the progress bar and the taskbar
 * from the job's events. http_ does the direct transfers when the job asks for them and reports
 * their end back to the job. When the job ends, the buttons become close, play, restart or retry.
 * A failed job is diagnosed later, and the cause lines grow the dialog. jobValues keeps the
 * running flag, open flag and last position across windows. Every host callback may be empty and
 * is checked before each call.
 */
#include "download/FrmDownloading.h"

#include "download/DownloadTexts.h"
#include "download/HttpProgressText.h"
#include "download/JobDiagnosis.h"
#include "download/JobFiles.h"
#include "platform/PlainText.h"
#include "platform/TaskbarProgress.h"
#include "settings/TextTemplate.h"
#include "widgets/VistaProBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

using namespace DownloadTexts;

namespace {

// The QPointer turns null once the dialog is deleted on close, so a closed window is never reused.
QPointer<TFrmDownloading> &openWindow()
{
    static QPointer<TFrmDownloading> window;
    return window;
}

// Sets the object name and returns the same pointer, so a control is created and named in one
// expression.
template <typename T> T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

TaskbarProgress &taskbar()
{
    return TaskbarProgress::instance();
}

} // namespace

// Process-wide state that outlives each dialog. running refuses a second start, and windowOpen and
// lastWindowPosition carry over to the next window.
DownloadJobValues &TFrmDownloading::jobValues()
{
    static DownloadJobValues values;
    return values;
}

TFrmDownloading *TFrmDownloading::instance()
{
    return openWindow();
}

TFrmDownloading::TFrmDownloading(const DownloadWindowHost &host)
    : QDialog(host.mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      host_(host)
{
    // An accepted close deletes the dialog, and its destructor runs FormDestroy.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FrmDownloading"));
    // Controls must exist before the job callbacks can touch them and before FormCreate sets their
    // texts.
    createControls();
    wireJob();
    FormCreate();
}

TFrmDownloading::~TFrmDownloading()
{
    FormDestroy();
}

// Fixed pixel layout: the panel is 88 high, the bevel sits at 88 and the buttons at 96. growBy
// later shifts everything under the status line.
void TFrmDownloading::createControls()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    setFont(font);
    setFixedSize(kClientWidth, kClientHeight);
    setAcceptDrops(true);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setGeometry(0, 0, kClientWidth, 88);
    Panel1->setFrameShape(QFrame::NoFrame);
    Label3 = named(new QLabel(Panel1), "Label3");
    Label3->move(8, 10);
    Label1 = named(new QLabel(Panel1), "Label1");
    Label1->setGeometry(58, 10, 383, 17);
    showAsPlainText(Label1);
    Label5 = named(new QLabel(Panel1), "Label5");
    Label5->move(8, 31);
    Label2 = named(new QLabel(Panel1), "Label2");
    Label2->setGeometry(58, 31, 383, 17);
    showAsPlainText(Label2);
    LblCausa = named(new QLabel(Panel1), "LblCausa");
    LblSolucion = named(new QLabel(Panel1), "LblSolucion");
    // The cause and fix labels start at the same top; showCauseLines moves the fix under the cause
    // when it has text.
    for (QLabel *failureLine : {LblCausa, LblSolucion}) {
        failureLine->setGeometry(58, kFailureTop, 383, 17);
        failureLine->setWordWrap(true);
        showAsPlainText(failureLine);
        failureLine->hide();
    }
    VistaProBar1 = named(new TVistaProBar(Panel1), "VistaProBar1");
    VistaProBar1->setGeometry(8, 56, 433, 17);
    VistaProBar1->setMarqueeSize(40);
    VistaProBar1->setMarqueeFade(30);
    VistaProBar1->setMarqueeSpeed(1);
    VistaProBar1->setAltMode(true);
    VistaProBar1->setOrientation(vpbHorizontal);
    VistaProBar1->setPercentage(false);
    VistaProBar1->setColor(QColor(0, 255, 0));
    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setGeometry(0, 88, kClientWidth, 2);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    BtnPlay = named(new QPushButton(this), "BtnPlay");
    BtnPlay->setGeometry(147, 96, 94, 25);
    BtnOpen = named(new QPushButton(this), "BtnOpen");
    BtnOpen->setGeometry(247, 96, 94, 25);
    BtnCancelar = named(new QPushButton(this), "BtnCancelar");
    BtnCancelar->setGeometry(347, 96, 94, 25);
    // Without auto-default, a focused button does not become the dialog's default, so Enter does
    // not trigger it.
    for (QPushButton *button : {BtnPlay, BtnOpen, BtnCancelar})
        button->setAutoDefault(false);

    connect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(); });
    connect(BtnPlay, &QPushButton::clicked, this, [this] { BtnPlayClick(); });
    VistaProBar1->OnDblClick = [this](TVistaProBar *) { openFolderCase(); };
    // The panel and labels are filtered for double-clicks and mouse moves. The dialog itself is
    // filtered too, but eventFilter uses it only for mouse moves.
    for (QWidget *watched : std::initializer_list<QWidget *>{Panel1, Label1, Label2, Label3, Label5}) {
        watched->installEventFilter(this);
        watched->setMouseTracking(true);
    }
    setMouseTracking(true);
    installEventFilter(this);
}

void TFrmDownloading::FormCreate()
{
    setWindowTitle(text(kCaption));
    BtnCancelar->setText(text(kCancel));
    Label3->setText(text(kLabel3));
    Label3->adjustSize();
    Label5->setText(text(kLabel5));
    Label5->adjustSize();
    BtnOpen->setText(text(kOpenFolder));
    BtnPlay->setText(text(kPlay));
}

// Hands the host back its menus and clears the taskbar. Folder choice is re-enabled only when the
// window goes during assembly, and the shared values are updated for the next window.
void TFrmDownloading::FormDestroy()
{
    if (host_.setMenusEnabled)
        host_.setMenusEnabled(true);
    if (job_.assembling() && host_.setFolderChoiceEnabled)
        host_.setFolderChoiceEnabled(true);
    taskbar().setState(TaskbarState::None);
    DownloadJobValues &values = jobValues();
    values.lastWindowPosition = pos();
    values.windowOpen = false;
    values.running = false;
    if (host_.jobEnded)
        host_.jobEnded();
    if (host_.hidePopups)
        host_.hidePopups();
    start_.videoId.clear();
}

QString TFrmDownloading::text(const QString &key) const
{
    // With no lookup set, the key itself is shown.
    return host_.text ? host_.text(key) : key;
}

// The texts that carry a blank where the line goes on.
QString TFrmDownloading::spaced(const QString &key) const
{
    return formatTemplate(text(key), {QStringLiteral(" ")});
}

void TFrmDownloading::wireJob()
{
    // The callbacks capture this. job_ and http_ are members, so they end together with the
    // window.
    job_.OnStarted = [this](DownloadJob *) { jobStarted(); };
    job_.OnFinalPathChanged = [this](DownloadJob *) { showFileName(); };
    job_.OnProgressLine = [this](DownloadJob *, const ProgressLineResult &result) { progressLine(result); };
    job_.OnCanceling = [this](DownloadJob *) { jobCanceling(); };
    job_.OnFetchingSubtitles = [this](DownloadJob *) {
        VistaProBar1->setMarquee(true);
        Label2->setText(text(Key::Str_FetchingSubtitles));
    };
    job_.OnAssembling = [this](DownloadJob *, AssemblyKind kind) { jobAssembling(kind); };
    job_.OnConverterMissing = [this](DownloadJob *) {
        if (host_.converterMissing)
            host_.converterMissing();
    };
    job_.OnEnded = [this](DownloadJob *, DownloadOutcome outcome) { jobEnded(outcome); };
    job_.OnStartOtherTransfer = [this](DownloadJob *) { startHttpTransfers(); };
    http_.OnProgress = [this](qint64 totalSize, qint64 readed) { HTTPGet1Progress(totalSize, readed); };
    http_.OnWaitingForAudio = [this] { waitingForAudio(); };
    // A transfer's end goes to the job, which decides the outcome and calls back through OnEnded.
    http_.OnEnded = [this](bool failed) { job_.transferEnded(failed); };
}

// Returns nullptr without touching anything while a job runs. Otherwise it reuses a live open
// window or creates one. The host is replaced on both paths, the folders are created, and the job
// is started.
TFrmDownloading *TFrmDownloading::startDownloadJob(const DownloadStart &start, const DownloadWindowHost &host)
{
    DownloadJobValues &values = jobValues();
    if (values.running)
        return nullptr;
    if (host.hidePopups)
        host.hidePopups();
    // windowOpen alone is not enough; the window must also still exist.
    const bool wasOpen = values.windowOpen && openWindow();
    TFrmDownloading *window = wasOpen ? openWindow().data() : new TFrmDownloading(host);
    openWindow() = window;
    window->host_ = host;
    QDir().mkpath(start.folder);
    QDir().mkpath(host.folders.cacheFolder);
    window->BtnCancelar->setText(window->text(kCancel));
    window->BtnPlay->hide();
    window->VistaProBar1->setMarquee(true);
    window->start_ = start;
    // Only starts tagged "YT" are added to the history.
    if (start.sourceTag == QLatin1String("YT") && host.addToHistory)
        host.addToHistory(start.videoId, start.title);
    if (!wasOpen) {
        QPoint place = values.lastWindowPosition;
        // (-1, -1) means no position has been stored yet. The first window then sits near the main
        // window's bottom right. For example, with the main window at x 100 and 800 wide, a
        // 400-wide dialog lands at 100 + 800 - 400 - 31 = 469.
        if (place == QPoint(-1, -1) && host.mainWindow) {
            const QRect main = host.mainWindow->geometry();
            place = QPoint(main.x() + main.width() - window->width() - 31,
                           main.y() + main.height() - window->height() - 22);
        }
        if (place != QPoint(-1, -1))
            window->move(place);
    }
    if (host.setMenusEnabled)
        host.setMenusEnabled(false);
    if (!wasOpen)
        window->show();
    values.windowOpen = true;
    window->Dwld(start.sourceTag);
    return window;
}

void TFrmDownloading::Dwld(const QString &servicio)
{
    // Does nothing while the job is still running, so a repeated retry cannot start a second job.
    if (job_.running())
        return;
    // Clears old cause lines and drops a pending diagnosis before the new attempt.
    hideFailure();
    start_.sourceTag = servicio;
    const DownloadJobRequest request{start_.fileName,    start_.folder,      servicio,
                                     start_.title,       start_.videoId,     start_.audioSource,
                                     start_.videoSource, start_.conversion,
                                     host_.downloadOptions ? host_.downloadOptions() : DownloadOptions()};
    const AppFolders &folders = host_.folders;
    // Tool paths are two fixed file names in the application folder. The watch address is built
    // from the host's sites and the video id.
    const DownloadJobPlaces places{folders.applicationFolder, folders.cacheFolder,
                                   folders.applicationFolder + QStringLiteral("veraved.e32"),
                                   folders.applicationFolder + QStringLiteral("zedida.d32"),
                                   watchUrl(host_.sites, start_.videoId), host_.extractorOptions};
    job_.start(request, places);
}

void TFrmDownloading::retarget(const QString &folder)
{
    // Ignored unless the job runs. start_.folder follows, so opening the folder mid-job goes to
    // the new place.
    if (!job_.running())
        return;
    start_.folder = folder;
    job_.retarget(folder);
}

void TFrmDownloading::showFileName()
{
    const QString path = job_.finalPath();
    const QFileInfo info(path);
    // The name is elided to the label's width; the tooltip carries the full name and the folder
    // with native separators.
    Label1->setText(Label1->fontMetrics().elidedText(info.fileName(), Qt::ElideRight, Label1->width()));
    Label1->setToolTip(plainToolTip(u' ' + info.fileName() + QStringLiteral(" \n\n ")
                                    + QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral(" \n")));
}

void TFrmDownloading::setProgress(int value)
{
    VistaProBar1->setPosition(value);
    if (host_.setGauge)
        host_.setGauge(start_.row ? VistaProBar1->Position() : 0);
}

QString TFrmDownloading::progressPrefix(ProgressPart part) const
{
    switch (part) {
    case ProgressPart::Video:
        return spaced(kDownloadingVideo);
    case ProgressPart::Audio:
        return spaced(kDownloadingAudio);
    case ProgressPart::Single:
        break;
    }
    // Single, and any part not listed above, use the plain download prefix.
    return spaced(kDownloading);
}

void TFrmDownloading::jobStarted()
{
    // Marks the shared values as running, so startDownloadJob refuses new starts from here until
    // the job ends.
    jobValues().running = true;
    VistaProBar1->setMax(100);
    setWindowTitle(text(kInitialising));
    Label2->setText(text(kInitialisingInfo));
    BtnCancelar->setText(text(kCancel));
    BtnCancelar->setEnabled(true);
    BtnPlay->hide();
    BtnOpen->setText(text(kOpenFolder));
    setProgress(0);
    taskbar().setValue(0, 100);
    VistaProBar1->setColor(QColor(0, 255, 0));
    VistaProBar1->setMarquee(true);
    taskbar().setState(TaskbarState::Indeterminate);
}

void TFrmDownloading::progressLine(const ProgressLineResult &result)
{
    if (result.marqueeEnded)
        VistaProBar1->setMarquee(false);
    const DownloadJob &job = job_;
    if (result.displayed) {
        // On a part change the bar first shows 100 for the finished part. Then it is reset to 0
        // below for the audio part.
        setProgress(result.partChanged ? 100 : job.progress().barPosition());
        const QString prefix = progressPrefix(result.part);
        const QString marker = result.part == ProgressPart::Video ? QStringLiteral("(1/2)")
            : result.part == ProgressPart::Audio                 ? QStringLiteral("(2/2)")
                                                                 : QString();
        Label2->setText(prefix + marker + QStringLiteral(" -> ")
                        + formatTemplate(text(kPercentAndSize), {result.percentText + u'%', result.sizeText}));
        // For example, a percent text of "42" gives a title of the prefix followed by "42%".
        setWindowTitle(prefix + result.percentText + u'%');
    }
    // The taskbar is updated on its own flag, independently of whether the line was displayed.
    if (result.taskbarUpdate)
        taskbar().setValue(result.partChanged ? 100 : VistaProBar1->Position(), VistaProBar1->Max());
    if (result.partChanged) {
        setProgress(0);
        taskbar().setValue(0, 100);
        setWindowTitle(text(kAudioPartCaption));
        Label2->setText(spaced(kAudioPartStatus));
    }
    if (result.completingStarted) {
        Label2->setText(text(kCompleting));
        setWindowTitle(text(kCompleting));
    }
}

void TFrmDownloading::jobCanceling()
{
    BtnCancelar->setText(text(kCanceling));
    setWindowTitle(text(kCancelingCaption));
    Label2->setText(text(kCancelingStatus));
    BtnCancelar->setEnabled(false);
    // The job ends as canceled when the aborted transfers have reported their end.
    http_.Cancel();
}

void TFrmDownloading::startHttpTransfers()
{
    const QString cache = host_.folders.cacheFolder;
    // Both cache files get fixed names: "Video" with the target's extension, and "Audio.mp4". Both
    // transfers share the speed limit from the options.
    const QString videoFile = cache + QStringLiteral("Video") + fileExtension(start_.fileName);
    const QString audioFile = cache + QStringLiteral("Audio.mp4");
    http_.HTTPGet1.MaxReceiveSpeed = job_.request().options.speedLimitBytes();
    http_.HTTPGet2.MaxReceiveSpeed = job_.request().options.speedLimitBytes();
    // An address that is not http(s), or transfers still winding down, end the job in error
    // rather than leaving it waiting for a transfer that never began.
    if (!http_.Start(start_.videoSource, start_.audioSource, videoFile, audioFile))
        job_.transferEnded(true);
}

void TFrmDownloading::HTTPGet1Progress(qint64 totalSize, qint64 readed)
{
    // Progress arriving while canceling or after the end is ignored.
    if (job_.state() != DownloadJobState::Running)
        return;
    VistaProBar1->setMarquee(false);
    // When no progress text can be formed, the bar and title stay as they were, but the taskbar
    // still copies the bar.
    if (const std::optional<HttpProgressText> progress =
            httpProgressText(totalSize, readed, NumberFormat::of(QLocale::system()))) {
        setProgress(progress->barPosition);
        const QString prefix = progressPrefix(ProgressPart::Single);
        Label2->setText(prefix + QStringLiteral(" -> ") + progress->detail);
        setWindowTitle(prefix + progress->percent + u'%');
    }
    taskbar().setValue(VistaProBar1->Position(), VistaProBar1->Max());
}

void TFrmDownloading::waitingForAudio()
{
    // While a cancel is under way, the canceling texts stay instead of the wait-for-audio texts.
    if (BtnCancelar->text() == text(kCanceling)) {
        setWindowTitle(text(kCancelingCaption));
        Label2->setText(text(kCancelingStatus));
        return;
    }
    VistaProBar1->setMarquee(true);
    taskbar().setState(TaskbarState::Indeterminate);
    setWindowTitle(QStringLiteral("Downloading Audio"));
    Label2->setText(QStringLiteral("Downloading audio portion, please wait..."));
}

void TFrmDownloading::jobAssembling(AssemblyKind kind)
{
    // Only a merge locks the folder choice. FormDestroy and jobEnded unlock it again.
    if (kind == AssemblyKind::Merge && host_.setFolderChoiceEnabled)
        host_.setFolderChoiceEnabled(false);
    BtnCancelar->setEnabled(false);
    VistaProBar1->setMarquee(true);
    taskbar().setState(TaskbarState::Indeterminate);
    if (kind == AssemblyKind::Merge) {
        setWindowTitle(text(kCompletingVideo));
        Label2->setText(text(kCompletingVideo2));
    } else if (kind == AssemblyKind::RewrapAudio) {
        setWindowTitle(text(kCompletingAudio));
        Label2->setText(text(kCompletingAudio2));
    } else {
        setWindowTitle(text(kConvertingAudio));
        Label2->setText(text(kConvertingAudio2));
    }
}

void TFrmDownloading::jobEnded(DownloadOutcome outcome)
{
    // The cancel button becomes Close on every outcome.
    BtnCancelar->setEnabled(true);
    BtnCancelar->setText(text(kClose));
    if (host_.setFolderChoiceEnabled)
        host_.setFolderChoiceEnabled(true);
    VistaProBar1->setMarquee(false);
    if (host_.setGauge)
        host_.setGauge(0);
    // The taskbar keeps a finished state only while the application is inactive; when it is active
    // the indicator is cleared.
    const bool active = QApplication::applicationState() == Qt::ApplicationActive;
    if (outcome == DownloadOutcome::Done) {
        VistaProBar1->setPosition(100);
        if (active)
            taskbar().setState(TaskbarState::None);
        else
            taskbar().setValue(100, VistaProBar1->Max());
        setWindowTitle(text(kComplete));
        Label2->setText(text(kComplete2));
        BtnPlay->setText(text(kPlay));
        BtnPlay->show();
        BtnPlay->setFocus();
        BtnOpen->setText(text(kOpenFolder));
        // A finished download in the background also flashes the main window once.
        if (!active && host_.mainWindow)
            QApplication::alert(host_.mainWindow, 1);
        if (start_.row && host_.markDownloaded)
            host_.markDownloaded(*start_.row, job_.finalPath());
        if (job_.subtitlesMissing())
            showCauseLines(text(Key::Str_SubtitlesMissing), {});
    } else {
        const bool canceled = outcome == DownloadOutcome::Canceled;
        VistaProBar1->setColor(canceled ? QColor(255, 255, 0) : QColor(255, 0, 0));
        // A failed or canceled bar is raised to at least 2. The taskbar copies that 2 only when
        // the bar actually stands at 2.
        if (VistaProBar1->Position() < 2)
            VistaProBar1->setPosition(2);
        if (active) {
            taskbar().setState(TaskbarState::None);
        } else {
            if (VistaProBar1->Position() == 2)
                taskbar().setValue(2, VistaProBar1->Max());
            taskbar().setState(canceled ? TaskbarState::Paused : TaskbarState::Error);
        }
        setWindowTitle(text(canceled ? kCanceled : kError));
        Label2->setText(text(canceled ? kCanceled2 : kError2));
        BtnOpen->setText(text(canceled ? kRestart : kRetry));
        (canceled ? BtnCancelar : BtnOpen)->setFocus();
        if (!canceled)
            diagnoseError();
    }
    // Cleared before the host is told, so a start made from within jobEnded is not refused.
    jobValues().running = false;
    if (host_.jobEnded)
        host_.jobEnded();
}

// Runs after the window has shown the error. The answer arrives later through OnDiagnosed.
void TFrmDownloading::diagnoseError()
{
    diagnoser_.extractorPath = job_.places().extractorPath;
    diagnoser_.extras = job_.request().options.probeExtras();
    diagnoser_.signedInBrowser = job_.request().options.signedInBrowser();
    diagnoser_.extractorOptions = host_.extractorOptions;
    diagnoser_.OnDiagnosed = [this](const Diagnosis &diagnosis, const FixContext &context) {
        showFailure(diagnosis, context);
    };
    // The selection is the video source, joined by a comma with the audio source when there is
    // one: "v" or "v,a".
    QString selection = start_.videoSource;
    if (!start_.audioSource.isEmpty())
        selection += u',' + start_.audioSource;
    // The direct-download check runs only when diagnoseJobFailure does not take the case and the
    // failure came from a transfer.
    if (!diagnoseJobFailure(diagnoser_, job_, selection) && job_.failureSource() == FailureSource::Transfer)
        diagnoser_.diagnoseDirectDownload(http_.FailureStatus(), http_.FailureText());
}

// The cause and its fix take lines of their own under the status; the window grows by their
// height.
void TFrmDownloading::showFailure(const Diagnosis &diagnosis, const FixContext &context)
{
    // A late diagnosis is dropped when the job is no longer an ended error.
    if (job_.state() != DownloadJobState::Ended || job_.outcome() != DownloadOutcome::Error)
        return; // the job has been started again meanwhile
    const FailureExplanation explanation =
        explainFailure(diagnosis, context, [this](const QString &key) { return text(key); });
    // A diagnosis without a cause shows nothing.
    if (explanation.cause.isEmpty())
        return;
    showCauseLines(explanation.cause, explanation.fix);
}

// A line, and its detail when there is one, under the status: wrapped and never cut.
void TFrmDownloading::showCauseLines(const QString &line, const QString &detail)
{
    LblCausa->setText(line);
    LblSolucion->setText(detail);
    // heightForWidth gives the wrapped height, so long text takes more lines instead of being cut.
    const int causeHeight = LblCausa->heightForWidth(LblCausa->width());
    LblCausa->setGeometry(LblCausa->x(), kFailureTop, LblCausa->width(), causeHeight);
    int linesHeight = causeHeight;
    if (!detail.isEmpty()) {
        const int fixHeight = LblSolucion->heightForWidth(LblSolucion->width());
        LblSolucion->setGeometry(LblSolucion->x(), kFailureTop + causeHeight + kFailureGap, LblSolucion->width(),
                                 fixHeight);
        linesHeight += kFailureGap + fixHeight;
    }
    LblCausa->show();
    LblSolucion->setVisible(!detail.isEmpty());
    // growBy gets the difference from the height already added, so a second call replaces the
    // first instead of stacking. For example, a 34-high cause over a 17-high fix with a 4 gap
    // needs 34 + 4 + 17 + 4 = 59 in all.
    growBy(linesHeight + kFailureGap - failureHeight_);
}

void TFrmDownloading::hideFailure()
{
    // Cancels the pending diagnosis so its result cannot reach the new attempt; the window shrinks
    // back by all the height added.
    diagnoser_.cancel();
    LblCausa->hide();
    LblSolucion->hide();
    growBy(-failureHeight_);
}

// Moves everything under the status line down (or back up) and resizes the window to match.
void TFrmDownloading::growBy(int height)
{
    if (height == 0)
        return;
    // failureHeight_ is the running total above the base height. It returns to 0 only through
    // hideFailure.
    failureHeight_ += height;
    setFixedSize(kClientWidth, kClientHeight + failureHeight_);
    Panel1->resize(Panel1->width(), Panel1->height() + height);
    for (QWidget *below : std::initializer_list<QWidget *>{VistaProBar1, Bevel1, BtnPlay, BtnOpen, BtnCancelar})
        below->move(below->x(), below->y() + height);
}

void TFrmDownloading::BtnCancelarClick()
{
    // Running: cancel. Canceling or assembling: nothing. Otherwise the button reads Close and
    // closes the window.
    if (job_.state() == DownloadJobState::Running)
        job_.cancel();
    else if (!job_.running())
        close();
}

void TFrmDownloading::BtnOpenClick()
{
    const DownloadOutcome outcome = job_.outcome();
    // After a cancel or an error, this button restarts with the same source tag. In every other
    // state it opens the folder.
    if (job_.state() == DownloadJobState::Ended
        && (outcome == DownloadOutcome::Canceled || outcome == DownloadOutcome::Error)) {
        Dwld(start_.sourceTag);
        return;
    }
    openFolderCase();
}

void TFrmDownloading::openFolderCase()
{
    // During a job, the target folder opens and the window stays. Afterwards, the file is shown
    // under the main window and this dialog closes.
    if (job_.running()) {
        openFolderOrTell(this, start_.folder, host_.text);
        return;
    }
    showFileInFolder(host_.mainWindow, job_.finalPath(), host_.text);
    close();
}

void TFrmDownloading::BtnPlayClick()
{
    // The main window is the parent because this dialog deletes itself on close right after.
    playFile(host_.mainWindow, job_.finalPath(), host_.text, host_.sites);
    close();
}

void TFrmDownloading::closeEvent(QCloseEvent *event)
{
    // Closing a running window only asks the job to cancel. The window stays until the job has
    // ended, and a later close is then accepted.
    if (job_.state() == DownloadJobState::Running) {
        job_.cancel();
        event->ignore();
        return;
    }
    if (job_.running()) { // canceling or assembling: the job must end first
        event->ignore();
        return;
    }
    event->accept();
}

bool TFrmDownloading::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on the panel or labels opens the folder. The dialog's own double-clicks pass
    // through.
    if (event->type() == QEvent::MouseButtonDblClick && watched != this) {
        openFolderCase();
        return true;
    }
    // Moving the mouse over an ended window clears the taskbar's finished, paused or error state.
    if (event->type() == QEvent::MouseMove && job_.state() == DownloadJobState::Ended && taskbar().available())
        taskbar().setState(TaskbarState::None);
    return QDialog::eventFilter(watched, event);
}

// A link dropped on this window is treated as dropped on the main window.
void TFrmDownloading::dragEnterEvent(QDragEnterEvent *event)
{
    // The event goes to the main window, which decides whether to accept it.
    if (host_.mainWindow)
        QCoreApplication::sendEvent(host_.mainWindow, event);
}

void TFrmDownloading::dragMoveEvent(QDragMoveEvent *event)
{
    if (host_.mainWindow)
        QCoreApplication::sendEvent(host_.mainWindow, event);
}

void TFrmDownloading::dropEvent(QDropEvent *event)
{
    if (host_.mainWindow)
        QCoreApplication::sendEvent(host_.mainWindow, event);
}
