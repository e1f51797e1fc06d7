/*
 * Builds the main window and routes a video link through it. A link typed in, picked from the
 * history drop-down, dropped, or handed in from outside ends in runAnalysis, which locks the
 * controls, shows a busy panel and starts the shared Analysis object. analysisFinished unlocks the
 * controls. On success it fills the format list and video panel and promotes the video in the
 * stored history; on failure it shows a warning and asks FailureDiagnoser for a cause. The
 * analysisBusy flag is set whenever code writes a link into the link box, so the box's text-change
 * reaction does not reopen the drop-down.
 */
#include "app/FrmVellora.h"

#include "app/HelpMenu.h"
#include "app/MainWindowBehaviour.h"
#include "app/MainWindowDownloads.h"
#include "app/MainWindowQueue.h"
#include "app/MessageStrip.h"
#include "widgets/Pictures.h"
#include "settings/ProductInfo.h"
#include "app/StartupChecks.h"
#include "history/ThumbnailCache.h"
#include "app/ToolGuard.h"
#include "diagnosis/FailureDiagnoser.h"
#include "download/JobFiles.h"
#include "help/PrereqMenu.h"
#include "history/HistoryCommands.h"
#include "history/HistoryDropDown.h"
#include "history/HistoryList.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/AtomicFile.h"
#include "platform/FolderTree.h"
#include "platform/MessageBoxes.h"
#include "platform/PlainText.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/TaskbarProgress.h"
#include "options/DownloadOptionsCommand.h"
#include "settings/DownloadFolderCommand.h"
#include "app/FrmVelloraTexts.h"
#include "settings/LanguageKeys.h"
#include "settings/LanguageMenu.h"
#include "settings/MainWindowSettings.h"
#include "sources/DroppedLink.h"
#include "tools/FrmTools.h"
#include "tools/ManagedToolActions.h"
#include "tools/ToolsHealth.h"
#include "sources/PlaylistLink.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Order matters: the helpers and the analysis must exist before connectReactions wires their
// callbacks. FormCreate comes last because it loads settings into them and applies the language.
TFrmVellora::TFrmVellora(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), environment_(environment)
{
    setObjectName(QStringLiteral("FrmVellora"));
    setWindowIcon(Pictures::applicationIcon());
    ui_.setup(this);

    messages_ = new MessageStrip(ui_, this);
    history_ = new HistoryDropDown(environment_.folders,
                                   {ui_.PnlHistorial, ui_.LstHistorial, ui_.historyBar, ui_.historyCount, ui_.BtnOcultar,
                                    ui_.BtnHistorial},
                                   this);
    behaviour_ = new MainWindowBehaviour(this, ui_, environment_.folders, this);
    languageMenu_ = new LanguageMenu(ui_.MnuIdioma, environment_.folders.languagesFolder, this);
    helpMenu_ = new HelpMenu(this, ui_, environment_, texts_);

    analysis_ = std::make_unique<Analysis>(environment_.folders, environment_.sites);
    analysis_->Text = [this](const QString &key) { return text(key); };
    // Resolved again each time the analysis asks for it, not once here.
    analysis_->ExtractorPath = [this] { return extractorPathOrExit(this, environment_.folders); };
    // A new status changes the label's text and size, hence the re-centring.
    analysis_->OnStatus = [this](Analysis *, const QString &status) {
        ui_.busyStatus->setText(status);
        centreBusyStatus();
    };
    analysis_->OnFinished = [this](Analysis *, const AnalysisOutcome &outcome) { analysisFinished(outcome); };
    diagnoser_ = new FailureDiagnoser(this);
    tools_ = new ToolsHealth(this,
                             {environment_.toolsFolder, environment_.searchPath,
                              environment_.folders.userDataFolder + QStringLiteral("ToolVersions.txt")},
                             environment_.folders, makeManagedToolActions(environment_));

    connectReactions();
    attachQueue(this, attachVariantListActions(this));
    StartDirectDownload = [this](const DirectDownloadJob &job) { startDirectDownload(this, job); };
    FormCreate();
}

TFrmVellora::~TFrmVellora()
{
    // Stopped first, so the analysis is no longer running when FormDestroy removes the job and
    // cache folders.
    analysis_->Stop();
    FormDestroy();
}

void TFrmVellora::connectReactions()
{
    connect(ui_.busyAnimation, &QTimer::timeout, this, [this] {
        // busyFrame_ wraps at the frame count, and each tick redraws the frame at the label's
        // current width.
        busyFrame_ = (busyFrame_ + 1) % Pictures::kBusyFrameCount;
        ui_.busyPicture->setPixmap(Pictures::busyFrame(busyFrame_, ui_.busyPicture->width()));
    });
    connect(ui_.BtnAnalizar, &QToolButton::clicked, this, [this] { analyseLink(ui_.EdtEnlace->text(), LinkInput::Typed); });
    // Without the analysisBusy test, a link set by code during an analysis would open the
    // drop-down. The search text is URL-decoded and trimmed before matching, and the drop-down
    // shows only when something matches.
    connect(ui_.EdtEnlace, &QLineEdit::textChanged, this, [this](const QString &value) {
        if (analysisBusy)
            return;
        OcultarPnlMsgs();
        history_->fillFromSearch(trimControlAndBlank(DecodeUrlText(value)));
        if (history_->count() > 0)
            history_->show();
        else
            history_->hide();
    });
    // A second click closes and empties the drop-down. An empty history gives a message instead of
    // an empty list. Focus goes into the list so the arrow keys work at once.
    connect(ui_.BtnHistorial, &QToolButton::clicked, this, [this] {
        OcultarPnlMsgs();
        if (history_->isVisible()) {
            history_->hide();
            history_->clear();
            focusLinkBoxAtEnd();
            return;
        }
        history_->LlenarLstHistorialTodos();
        if (history_->count() == 0) {
            showMessage(text(Key::MessagePanel_HistorialVacio), MessageStrip::Information);
            return;
        }
        history_->show();
        ui_.LstHistorial->setFocus();
    });
    history_->Text = [this](const QString &key, const QStringList &arguments) { return texts_.format(key, arguments); };
    history_->OnPicked = [this](const QString &videoId) { analyseHistoryEntry(videoId); };
    history_->OnDismissed = [this] { focusLinkBoxAtEnd(); };
    behaviour_->OnDeactivated = [this] { history_->hide(); };
    behaviour_->OnWriteFailed = [this](const WriteResult &failure) { warnWriteFailure(failure); };
    history_->OnWriteFailed = [this](const WriteResult &failure) { warnWriteFailure(failure); };
    // The choice is saved first and then applied. applyLanguage leaves the texts as they are when
    // no file for that name is found or it fails to load.
    languageMenu_->OnChosen = [this](const QString &displayName) {
        MainWindowSettings settings(environment_.folders);
        settings.OnWriteFailed = [this](const WriteResult &failure) { warnWriteFailure(failure); };
        settings.writeLanguage(displayName);
        applyLanguage(displayName);
    };

    const ToolsTextLookup toolsText = [this](const QString &key, const QStringList &arguments) {
        return texts_.format(key, arguments);
    };
    // Each report updates the options the extractor runs with, so the next analysis uses them.
    tools_->OnReport = [this](const ToolsReport &report) {
        analysis_->ExtractorCommandOptions = report.extractorOptions();
    };
    tools_->OnWarn = [this, toolsText](const ToolsReport &report) {
        showMessage(toolsWarning(report, toolsText), MessageStrip::Warning);
    };
    tools_->JobRunning = [] { return TFrmDownloading::jobValues().running; };
    // The background tools check starts only when a tools folder is set.
    if (!environment_.toolsFolder.isEmpty())
        tools_->startAfterFirstPaint();
    connect(ui_.MnuTools, &QAction::triggered, this, [this, toolsText] {
        history_->hide();
        tools_->openToolsWindow(toolsText);
    });
    // Gives an empty list until a tools report exists.
    helpMenu_->ToolVersions = [this] {
        return tools_->report() ? toolVersionLines(*tools_->report()) : QStringList();
    };

    helpMenu_->OnDialogOpening = [this] { history_->hide(); };
    helpMenu_->OnDialogClosed = [this] { ui_.EdtEnlace->setFocus(); };
    connect(ui_.MnuDestFolder, &QAction::triggered, this, [this] {
        history_->hide();
        // The chosen folder lands in downloadFolder, and runAnalysis passes it to the analysis at
        // the next start.
        runDownloadFolderCommand({this, ui_.MnuDestFolder, environment_.folders, texts_.raw(),
                                  [this](const QString &folder) { downloadFolder = folder; },
                                  [this] { ui_.EdtEnlace->setFocus(); }});
    });

    connect(ui_.MnuDownloadOptions, &QAction::triggered, this, [this] {
        history_->hide();
        runDownloadOptionsCommand({this, environment_.folders, texts_.raw(), QDir::homePath(),
                                   [this](const WriteResult &failure) { warnWriteFailure(failure); },
                                   [this] { ui_.EdtEnlace->setFocus(); }});
    });

    // The History Manager sub-menu.
    auto *historyCommands = new HistoryCommands(environment_.folders, this);
    historyCommands->Text = [this](const QString &key) { return text(key); };
    historyCommands->OnHideDropDown = [this] { history_->hide(); };
    // Returns the count so the history commands can tell whether there is anything to show.
    historyCommands->OnFillDropDown = [this] {
        history_->LlenarLstHistorialTodos();
        return history_->count();
    };
    historyCommands->OnShowMessage = [this](const QString &message, int kind) { showMessage(message, kind); };
    historyCommands->CurrentVideoId = [this] { return currentVideoId; };
    historyCommands->OnCleanDialogClosed = [this] { ui_.EdtEnlace->setFocus(); };
    connect(ui_.MnuRespaldarHistorial, &QAction::triggered, historyCommands, &HistoryCommands::MnuRespaldarHistorialClick);
    connect(ui_.MnuImportarHistorial, &QAction::triggered, historyCommands, &HistoryCommands::MnuImportarHistorialClick);
    connect(ui_.MnuLimpiarHistorial, &QAction::triggered, historyCommands, &HistoryCommands::MnuLimpiarHistorialClick);

    // Opening any top menu first closes the message strip and the drop-down.
    for (QMenu *menu : {ui_.MnuArchivo, ui_.MnuOpciones, ui_.MnuAyuda}) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            OcultarPnlMsgs();
            history_->hide();
        });
    }

    setAcceptDrops(true);
    // These widgets send their events through eventFilter for the key and mouse reactions. Mouse
    // tracking on the info picture lets MouseMove arrive with no button held, which refreshes its
    // tooltip.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ui_.EdtEnlace, ui_.BtnAnalizar, ui_.whiteArea, ui_.PnlVideo, ui_.ImgThumbVideo, ui_.LblFondoTituloVideo,
             ui_.LblTituloVideo, ui_.PnlInfoInicio, ui_.demoLinkPicture, ui_.busyPicture, ui_.startHint,
             ui_.busyStatus, ui_.ImgBtnYTInfo})
        widget->installEventFilter(this);
    ui_.ImgBtnYTInfo->setMouseTracking(true);
}

void TFrmVellora::FormCreate()
{
    languageMenu_->rebuild();
    behaviour_->firstActivation = true;

    ui_.PnlMsgs->hide();
    ui_.PnlHistorial->hide();
    ui_.MnuDestFolder->setEnabled(true);
    // The message strip starts just below the client area. The history drop-down is placed under
    // the link box, overlapping its bottom pixel, and matches its width.
    ui_.PnlMsgs->move(ui_.PnlMsgs->x(), ui_.client->height());

    ui_.PnlHistorial->resize(ui_.EdtEnlace->width(), ui_.PnlHistorial->height());
    ui_.PnlHistorial->move(ui_.toolBarFrame->x() + ui_.toolBar->x() + ui_.EdtEnlace->x(),
                           ui_.toolBar->y() + ui_.EdtEnlace->y() + ui_.EdtEnlace->height() - 1);
    ui_.BtnOcultar->move(ui_.historyBar->width() - ui_.BtnOcultar->width() - 5,
                         (ui_.historyBar->height() - ui_.BtnOcultar->height()) / 2);

    ui_.PnlVideo->hide();
    ui_.busyPicture->hide();
    ui_.busyStatus->hide();
    ui_.PnlInfoInicio->setFrameShape(QFrame::NoFrame);
    ui_.downloadProgressLine->show();

    // Each prerequisite menu item is shown only for the system that needs it.
    const PrereqVisibility shown = prereqVisibility(environment_.os);
    ui_.MnuW7SP1->setVisible(shown.servicePack);
    ui_.MnuKB3126587->setVisible(shown.kb3126587);
    ui_.MnuW7DLL->setVisible(shown.corePathDll);
    ui_.MnuKB2999226->setVisible(shown.kb2999226);
    ui_.MnuFirefox->setVisible(shown.firefox);
    ui_.MnuChrome->setVisible(shown.chrome);
    ui_.MnuReproductor->setVisible(shown.mediaPlayer);
    ui_.MnuCerts->setVisible(shown.certificates);
    ui_.MnuKLite->setVisible(shown.codecPack);

    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    loadSettings();

    setWindowTitle(ProductInfo::kCaption);
    QApplication::setApplicationDisplayName(ProductInfo::kCaption);
    ui_.trayIcon->setToolTip(ProductInfo::kCaption.toHtmlEscaped());
    // A fixed size constraint holds the window at its layout's size, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Set after the size is fixed, so the strip takes the client's final width.
    ui_.PnlMsgs->setGeometry(0, ui_.client->height(), ui_.client->width(), ui_.PnlMsgs->height());
    ui_.BtnOcultar2->move(ui_.PnlMsgs->width() - ui_.BtnOcultar2->width() - 10, ui_.BtnOcultar2->y());
    ui_.LblMensaje->resize(ui_.BtnOcultar2->x() - 4 - ui_.LblMensaje->x(), ui_.LblMensaje->height());

    TaskbarProgress::instance().setUp();
    // Runs after loadSettings has set downloadFolder; before that the folder would be empty.
    removeLeftoverJobFolders(downloadFolder);

    // 6.1 is the Windows 7 family's version; the start panel is shifted there.
    if (environment_.os.major == 6 && environment_.os.minor == 1)
        ui_.PnlInfoInicio->move(61, ui_.PnlInfoInicio->y());
}

void TFrmVellora::FormDestroy()
{
    delete TFrmDownloading::instance(); // ends a running job's tools before the cache goes
    // The cache folder goes as a whole, then thumbnails no longer used and leftovers in the
    // temporary folder are cleaned.
    removeLeftoverJobFolders(downloadFolder);
    const AppFolders &folders = environment_.folders;
    deleteFolderTree(folders.cacheFolder);
    removeUnusedThumbnails(folders);
    removeLeftoverMeiFolders(folders.temporaryFolder);
}

void TFrmVellora::loadSettings()
{
    MainWindowSettings stored(environment_.folders);
    QList<WriteResult> failures;
    // Load may write files. Its failures are collected here rather than shown at once.
    stored.OnWriteFailed = [&failures](const WriteResult &failure) { failures.append(failure); };
    const MainWindowSettings::Loaded settings = stored.load();
    behaviour_->apply(settings);
    downloadFolder = settings.downloadFolder;
    // The analysis also gets the folder again before each run, so this sets its starting value.
    analysis_->DownloadFolder = downloadFolder;
    applyLanguage(settings.language);
    for (const WriteResult &failure : failures) // told once the texts are in their language
        warnWriteFailure(failure);
}

void TFrmVellora::applyLanguage(const QString &displayName)
{
    const QString path = findLanguageFile(environment_.folders.languagesFolder, displayName);
    // An empty path means no file for that name, and nothing changes.
    if (path.isEmpty())
        return;
    languageMenu_->markChosen(displayName);
    if (!texts_.load(path))
        return;
    retranslateMainWindow(ui_, texts_, environment_.os.isWindows7Family());
    languageMenu_->setMoreLanguagesCaption(text(Key::FrmVellora_MnuTraducirAMasIdiomas_Caption));
}

void TFrmVellora::bringForward()
{
    behaviour_->bringForward();
}

void TFrmVellora::endSession()
{
    behaviour_->endSession();
}

void TFrmVellora::showMessage(const QString &message, int kind)
{
    messages_->show(message, kind);
}

void TFrmVellora::warnWriteFailure(const WriteResult &failure)
{
    // writeWarnings_ decides whether this failure is shown at all.
    if (writeWarnings_.shouldWarn(failure))
        showMessage(texts_.format(Key::MessagePanel_ErrorGuardandoArchivo, WriteWarnings::messageArguments(failure)),
                    MessageStrip::Warning);
}

void TFrmVellora::OcultarPnlMsgs()
{
    messages_->hide();
}

void TFrmVellora::openDownloadFolder()
{
    // Created first, so the folder opens even before any download has made it.
    QDir().mkpath(downloadFolder);
    openLocalPath(downloadFolder);
}

void TFrmVellora::focusLinkBoxAtEnd()
{
    ui_.EdtEnlace->setFocus();
    // end(false) moves the cursor to the end without selecting.
    ui_.EdtEnlace->end(false);
}

// Returning true swallows the event. Most branches return false so the widgets still handle it as
// usual.
bool TFrmVellora::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui_.EdtEnlace) {
        if (type == QEvent::KeyPress)
            return linkBoxKey(static_cast<QKeyEvent *>(event));
        if (type == QEvent::MouseButtonPress) {
            history_->hide();
        } else if (type == QEvent::MouseButtonRelease) {
            // Deferred until the line edit has handled the release itself, so the test sees the
            // final selection: a plain click selects everything, and a drag selection is kept.
            QTimer::singleShot(0, this, [this] {
                if (!ui_.EdtEnlace->hasSelectedText())
                    ui_.EdtEnlace->selectAll();
            });
        }
        return false;
    }
    if (watched == ui_.BtnAnalizar && type == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent *>(event)->button();
        // A right or middle release on the analyse button opens the download folder and is
        // swallowed.
        if (button == Qt::RightButton || button == Qt::MiddleButton) {
            openDownloadFolder();
            return true;
        }
        return false;
    }
    if (watched == ui_.ImgBtnYTInfo) {
        // Rebuilt on each hover, so the tooltip follows the current language.
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            ui_.ImgBtnYTInfo->setToolTip(texts_.format(Key::Str_ImgBtnYTInfo_Hint, {QStringLiteral("\n")}));
        // Opens the analysed video's page only while one is shown.
        if (type == QEvent::MouseButtonRelease && !currentVideoId.isEmpty())
            openWebAddress(CanonicalLink({VideoRef::kMainService, currentVideoId}));
        return false;
    }
    if (watched == ui_.demoLinkPicture && type == QEvent::MouseButtonRelease) {
        history_->hide();
        analyseHistoryEntry(Analysis::kDemoVideoId);
        return true;
    }
    const bool videoArea = watched == ui_.whiteArea || watched == ui_.PnlVideo || watched == ui_.ImgThumbVideo
        || watched == ui_.LblFondoTituloVideo || watched == ui_.LblTituloVideo;
    const bool startArea = watched == ui_.PnlInfoInicio || watched == ui_.busyPicture || watched == ui_.startHint
        || watched == ui_.busyStatus;
    // A double click anywhere on the video or start area opens the download folder.
    if (type == QEvent::MouseButtonDblClick && (videoArea || startArea)) {
        openDownloadFolder();
        return true;
    }
    if (type == QEvent::MouseButtonPress && videoArea) {
        OcultarPnlMsgs();
        history_->hide();
    }
    return false;
}

bool TFrmVellora::linkBoxKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the drop-down open, Enter analyses its first entry instead of the typed text.
        if (history_->isVisible() && history_->count() > 0)
            analyseHistoryEntry(history_->firstId());
        else
            analyseLink(ui_.EdtEnlace->text(), LinkInput::Typed);
        return true;
    case Qt::Key_Escape:
        // The first Escape closes the drop-down; the next one clears the box.
        if (history_->isVisible()) {
            history_->hide();
            focusLinkBoxAtEnd();
        } else {
            ui_.EdtEnlace->clear();
        }
        return true;
    case Qt::Key_Down: {
        const QString typed = trimControlAndBlank(ui_.EdtEnlace->text());
        // With text typed, the drop-down is refilled from it. If it was already open, focus goes
        // to the list with row 1 selected when there are at least two rows. With the box empty,
        // the whole history is listed with row 0 selected.
        if (!typed.isEmpty()) {
            const bool wasVisible = history_->isVisible();
            history_->fillFromSearch(trimControlAndBlank(DecodeUrlText(ui_.EdtEnlace->text())));
            if (wasVisible) {
                ui_.LstHistorial->setFocus();
                if (history_->count() > 1)
                    ui_.LstHistorial->setCurrentRow(1);
            }
            if (history_->count() > 0)
                history_->show();
            else
                history_->hide();
        } else {
            history_->LlenarLstHistorialTodos();
            if (history_->count() > 0) {
                history_->show();
                ui_.LstHistorial->setFocus();
                ui_.LstHistorial->setCurrentRow(0);
            }
        }
        return true;
    }
    default:
        // Unhandled keys go on to the line edit.
        return false;
    }
}

void TFrmVellora::analyseHistoryEntry(const QString &videoId)
{
    // Set before setText, so the textChanged reaction leaves the drop-down alone.
    analysisBusy = true;
    ui_.EdtEnlace->setText(CanonicalLink({VideoRef::kMainService, videoId}));
    analyseLink(videoId, LinkInput::FromHistory);
}

void TFrmVellora::showDownloadBusyBox()
{
    showMessageBox(this, {text(Key::MessageBox_DescargaActiva_Caption), text(Key::MessageBox_DescargaActiva_Text),
                          MessageIcon::Information, MessageButtons::Ok, true});
}

void TFrmVellora::analyseLink(const QString &typedText, LinkInput mode)
{
    history_->hide();
    // A history entry is a bare id, used directly as a main-service id without link recognition.
    if (mode == LinkInput::FromHistory) {
        ui_.EdtEnlace->setFocus();
        clearVideoPanel();
        runAnalysis({VideoRef::kMainService, typedText});
        return;
    }
    const QString link = trimControlAndBlank(typedText);
    // A playlist link is handed to OpenPlaylist only when that callback is set; otherwise it goes
    // on to video recognition.
    if (const std::optional<QString> playlist = recognizePlaylistLink(link); playlist && OpenPlaylist)
        return OpenPlaylist(*playlist);
    const std::optional<VideoRef> ref = recognizeLink(link);
    if (link.isEmpty()) {
        showMessage(text(Key::MessagePanel_TextBoxVacio), MessageStrip::Information);
    } else if (!ref) {
        ui_.EdtEnlace->selectAll();
        showMessage(text(Key::MessagePanel_URLInvalida), MessageStrip::Warning);
    } else {
        ui_.EdtEnlace->setFocus();
        // A second-site link is refused while the download window is open with a job running. The
        // video panel is left as it was.
        if (ref->tag == VideoRef::kSecondSite && TFrmDownloading::jobValues().windowOpen && TFrmDownloading::jobValues().running) {
            showDownloadBusyBox();
            return;
        }
        clearVideoPanel();
        runAnalysis(*ref);
    }
}

void TFrmVellora::analyseLinkFromOutside(const QString &link)
{
    // Ignored while the session ends, while the controls are locked or while an analysis runs. An
    // unrecognised link is dropped with no message.
    if (behaviour_->isEndingSession() || !ui_.BtnAnalizar->isEnabled() || analysis_->IsRunning())
        return;
    if (const std::optional<QString> playlist = recognizePlaylistLink(link); playlist && OpenPlaylist)
        return OpenPlaylist(*playlist);
    const std::optional<VideoRef> ref = recognizeLink(link);
    if (!ref)
        return;
    clearVideoPanel();
    if (ref->tag == VideoRef::kSecondSite && TFrmDownloading::jobValues().windowOpen && TFrmDownloading::jobValues().running) {
        showDownloadBusyBox();
        return;
    }
    analysisBusy = true;
    ui_.EdtEnlace->setText(CanonicalLink(*ref));
    runAnalysis(*ref);
}

void TFrmVellora::setAnalysisControlsEnabled(bool enabled)
{
    // The exit item is included, so the window cannot be quit from the menu while an analysis
    // runs.
    for (QAction *action :
         {ui_.MnuArchivo->menuAction(), ui_.MnuOpciones->menuAction(), ui_.MnuAyuda->menuAction(), ui_.PopItemSalir})
        action->setEnabled(enabled);
    ui_.BtnHistorial->setEnabled(enabled);
    ui_.BtnAnalizar->setEnabled(enabled);
    ui_.EdtEnlace->setEnabled(enabled);
}

void TFrmVellora::centreBusyStatus()
{
    ui_.busyStatus->adjustSize();
    ui_.busyStatus->move((ui_.PnlInfoInicio->width() - ui_.busyStatus->width()) / 2,
                         (ui_.PnlInfoInicio->height() - ui_.busyStatus->height()) / 2);
}

// The start panel is reused as a 155-pixel square centred in the white area. The first frame is
// set before the timer starts, so the picture is not blank until the first tick.
void TFrmVellora::showBusyPanel(const QString &status)
{
    ui_.demoLinkPicture->hide();
    ui_.startHint->hide();
    ui_.PnlInfoInicio->resize(155, 155);
    ui_.busyPicture->move((ui_.PnlInfoInicio->width() - ui_.busyPicture->width()) / 2,
                          (ui_.PnlInfoInicio->height() - ui_.busyPicture->height()) / 2);
    ui_.PnlInfoInicio->move((ui_.whiteArea->width() - ui_.PnlInfoInicio->width()) / 2,
                            (ui_.whiteArea->height() - ui_.PnlInfoInicio->height()) / 2);
    ui_.busyPicture->setPixmap(Pictures::busyFrame(busyFrame_, ui_.busyPicture->width()));
    ui_.busyPicture->show();
    ui_.busyStatus->setText(status);
    centreBusyStatus();
    ui_.busyStatus->raise();
    ui_.PnlInfoInicio->show();
    ui_.busyStatus->show();
    ui_.busyAnimation->start();
}

void TFrmVellora::runAnalysis(const VideoRef &ref)
{
    // A pending diagnosis is cancelled, so a cause from the previous failure cannot appear over
    // the new run.
    diagnoser_->cancel();
    OcultarPnlMsgs();
    ui_.PnlInfoInicio->hide();
    setAnalysisControlsEnabled(false);
    analysisBusy = true;
    ui_.EdtEnlace->setText(CanonicalLink(ref));
    // Shows the start of the link when it is longer than the box.
    ui_.EdtEnlace->setCursorPosition(0);
    OcultarPnlMsgs();
    showBusyPanel(text(Key::Str_AnalyzingURL));
    // The folder, language code and options are read fresh at each start.
    analysis_->DownloadFolder = downloadFolder;
    analysis_->LanguageCode = userLanguageCode(userLocaleName());
    analysis_->Options = currentDownloadOptions(environment_.folders);
    analysis_->Start(ref);
}

void TFrmVellora::analysisFinished(const AnalysisOutcome &outcome)
{
    bool success = outcome.success;
    // For the main service, success means the format list ended up non-empty, not outcome.success.
    // Every caller cleared the list before the run, so an empty rows list leaves it empty.
    if (outcome.ref.tag == VideoRef::kMainService) {
        if (!outcome.rows.isEmpty())
            showVariantRows(outcome);
        success = ui_.LstFormatos->topLevelItemCount() > 0;
    }

    setAnalysisControlsEnabled(true);
    ui_.busyAnimation->stop();
    ui_.PnlInfoInicio->hide();
    ui_.busyPicture->hide();
    ui_.busyStatus->hide();
    if (success) {
        OcultarPnlMsgs();
        // Write failures from the analysis and from promoting the video in the history are warned
        // about together, after focus returns.
        QList<WriteResult> failures = outcome.writeFailures;
        if (outcome.ref.tag == VideoRef::kMainService)
            failures.append(HistoryStore(environment_.folders).promote(outcome.ref.id));
        if (isVisible())
            focusLinkBoxAtEnd();
        for (const WriteResult &failure : failures)
            warnWriteFailure(failure);
    } else {
        showMessage(text(Key::MessagePanel_NoVideoResults), MessageStrip::Warning);
        diagnoseFailedAnalysis(outcome, text(Key::MessagePanel_NoVideoResults));
        if (isVisible() && ui_.EdtEnlace->isEnabled()) {
            ui_.EdtEnlace->setFocus();
            ui_.EdtEnlace->selectAll();
        }
    }
    // Cleared before any direct download starts, and only a successful analysis starts one.
    analysisBusy = false;
    if (success && outcome.directJob && StartDirectDownload)
        StartDirectDownload(*outcome.directJob);
}

// The cause follows the headline once the extractor's words have been read, which may take a
// repeated run of the extractor.
void TFrmVellora::diagnoseFailedAnalysis(const AnalysisOutcome &outcome, const QString &headline)
{
    // With no probed link there is nothing to examine, so only the headline stays.
    if (outcome.probedLink.isEmpty())
        return;
    diagnoser_->extractorPath = environment_.folders.applicationFolder + kExtractorFileName;
    diagnoser_->extras = analysis_->Options.probeExtras();
    diagnoser_->signedInBrowser = analysis_->Options.signedInBrowser();
    diagnoser_->extractorOptions = analysis_->ExtractorCommandOptions;
    diagnoser_->OnDiagnosed = [this, headline](const Diagnosis &diagnosis, const FixContext &context) {
        // A late result is dropped once a new analysis has started. A cause is added only when
        // explainFailure finds one.
        if (analysisBusy)
            return;
        const FailureExplanation explanation =
            explainFailure(diagnosis, context, [this](const QString &key) { return text(key); });
        if (!explanation.cause.isEmpty())
            messages_->showWithCause(headline, MessageStrip::Warning, explanation.cause, explanation.fix);
    };
    diagnoser_->diagnoseExtractorRun(outcome.extractorErrors, outcome.probedLink, QString(), outcome.extractorExitCode);
}

void TFrmVellora::showVariantRows(const AnalysisOutcome &outcome)
{
    variantRows = outcome.rows;
    ui_.LstFormatos->clear();
    // row.icon indexes these three icons directly, and the tooltip's wording depends on whether
    // the row is audio.
    const QIcon icons[3] = {Pictures::filmReel(), Pictures::playTriangle(), Pictures::musicalNote()};
    for (const FormatEntry &row : variantRows) {
        auto *item = new QTreeWidgetItem(ui_.LstFormatos, {row.label});
        item->setIcon(0, icons[row.icon]);
        const QString key = row.icon == FormatEntry::MusicalNote ? Key::Str_DescargarAudioComo : Key::Str_DescargarVideoComo;
        item->setToolTip(0, texts_.format(key, {QStringLiteral("\n"), trimControlAndBlank(row.label)}));
    }
    completeVideoPanel(outcome);
}

void TFrmVellora::completeVideoPanel(const AnalysisOutcome &outcome)
{
    // The id comes from the first row; showVariantRows calls this only with rows present.
    const QString id = variantRows.first().videoId;
    QByteArray jpeg;
    std::optional<QImage> picture;
    const QString thumbnail = cachedThumbnailPath(environment_.folders, id);
    // A cached JPEG is fitted into 320x180 on black. When no cached file is found, it cannot be
    // read or the fit gives no picture, the default picture is shown.
    if (!thumbnail.isEmpty() && readWholeFile(thumbnail, jpeg))
        picture = scalePictureIntoBox(jpeg, 320, 180, Qt::black);
    ui_.ImgThumbVideo->setPixmap(picture ? QPixmap::fromImage(*picture) : Pictures::defaultThumbnail(320, 180));
    ui_.ImgThumbVideo->show();

    QString shownTitle = outcome.title;
    // Only the tooltip's copy has "|" replaced by "_"; the label keeps the title as it is.
    shownTitle.replace(u'|', u'_');
    const QString hint = u' ' + shownTitle + QStringLiteral(" \n\n ")
        + texts_.format(Key::Str_CompletaInfoVideo,
                        {outcome.duration, QStringLiteral("\n\n ") + outcome.views, QStringLiteral("\n\n ") + outcome.date})
        + QStringLiteral("\n\n ") + watchUrl(SiteAddresses::standard(), id) + QStringLiteral(" \n");
    for (QWidget *widget : std::initializer_list<QWidget *>{ui_.ImgThumbVideo, ui_.LblTituloVideo,
                                                             ui_.LblFondoTituloVideo, ui_.downloadProgressLine})
        widget->setToolTip(plainToolTip(hint));
    // A plain label shows "&" as it is; it is no mnemonic mark here.
    ui_.LblTituloVideo->setText(u' ' + outcome.title);
    ui_.LblTituloVideo->show();
    ui_.LblFondoTituloVideo->show();
    ui_.PnlVideo->show();
    // The info picture and the history commands use this id.
    currentVideoId = id;
}

void TFrmVellora::clearVideoPanel()
{
    ui_.PnlVideo->hide();
    ui_.LstFormatos->clear();
    variantRows.clear();
    ui_.ImgThumbVideo->clear();
    ui_.ImgThumbVideo->setToolTip(QString());
    ui_.LblTituloVideo->clear();
    currentVideoId.clear();
}

void TFrmVellora::closeEvent(QCloseEvent *event)
{
    // behaviour_ decides whether the close is accepted, and the analysis is stopped only then.
    behaviour_->closing(event);
    // Ending: nothing of an analysis may outlive the window.
    if (event->isAccepted())
        analysis_->Stop();
}

void TFrmVellora::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    behaviour_->moved();
}

void TFrmVellora::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering uses the same test as moving, so a drag that cannot drop shows so from the start.
    dragMoveEvent(event);
}

void TFrmVellora::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepted only while the analyse button is enabled and the data holds a link droppedLink
    // recognises.
    if (ui_.BtnAnalizar->isEnabled() && droppedLink(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrmVellora::dropEvent(QDropEvent *event)
{
    const std::optional<QString> link = droppedLink(*event->mimeData());
    // Checked again on drop, since the controls may have been locked while dragging.
    if (!link || !ui_.BtnAnalizar->isEnabled()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    analyseLinkFromOutside(*link);
}
