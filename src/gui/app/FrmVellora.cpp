#include "app/FrmVellora.h"

#include "app/MainWindowBehaviour.h"
#include "app/MainWindowDownloads.h"
#include "app/MessageStrip.h"
#include "app/Pictures.h"
#include "app/ProductInfo.h"
#include "app/ThumbnailCache.h"
#include "app/ToolGuard.h"
#include "download/JobFiles.h"
#include "help/PrereqMenu.h"
#include "history/HistoryDropDown.h"
#include "history/HistoryList.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/AtomicFile.h"
#include "platform/FolderTree.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "platform/TaskbarProgress.h"
#include "settings/FrmVelloraTexts.h"
#include "settings/LanguageKeys.h"
#include "settings/LanguageMenu.h"
#include "settings/MainWindowSettings.h"
#include "sources/DroppedLink.h"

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

TFrmVellora::TFrmVellora(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), environment_(environment)
{
    setObjectName(QStringLiteral("FrmVellora"));
    setWindowIcon(Pictures::applicationIcon());
    ui_.setup(this);

    messages_ = new MessageStrip(ui_, this);
    history_ = new HistoryDropDown(environment_.folders,
                                   {ui_.PnlHistorial, ui_.LstHistorial, ui_.historyBar, ui_.historyCount, ui_.BtnOcultar},
                                   this);
    behaviour_ = new MainWindowBehaviour(this, ui_, environment_.folders, this);
    languageMenu_ = new LanguageMenu(ui_.MnuIdioma, environment_.folders.languagesFolder, this);

    analysis_ = std::make_unique<Analysis>(environment_.folders, environment_.sites);
    analysis_->Text = [this](const QString &key) { return text(key); };
    analysis_->ExtractorPath = [this] { return extractorPathOrExit(this, environment_.folders); };
    analysis_->OnStatus = [this](Analysis *, const QString &status) {
        ui_.busyStatus->setText(status);
        centreBusyStatus();
    };
    analysis_->OnFinished = [this](Analysis *, const AnalysisOutcome &outcome) { analysisFinished(outcome); };

    connectReactions();
    attachVariantListActions(this);
    StartDirectDownload = [this](const DirectDownloadJob &job) { startDirectDownload(this, job); };
    FormCreate();
}

TFrmVellora::~TFrmVellora()
{
    analysis_->Stop();
    FormDestroy();
}

void TFrmVellora::connectReactions()
{
    connect(ui_.busyAnimation, &QTimer::timeout, this, [this] {
        busyFrame_ = (busyFrame_ + 1) % Pictures::kBusyFrameCount;
        ui_.busyPicture->setPixmap(Pictures::busyFrame(busyFrame_, ui_.busyPicture->width()));
    });
    connect(ui_.BtnAnalizar, &QToolButton::clicked, this, [this] { analyseLink(ui_.EdtEnlace->text(), LinkInput::Typed); });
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
    connect(ui_.BtnHistorial, &QToolButton::clicked, this, [this] {
        OcultarPnlMsgs();
        if (history_->isVisible()) {
            history_->hide();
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
    languageMenu_->OnChosen = [this](const QString &displayName) {
        MainWindowSettings(environment_.folders).writeLanguage(displayName);
        applyLanguage(displayName);
    };

    for (QMenu *menu : {ui_.MnuArchivo, ui_.MnuOpciones, ui_.MnuAyuda}) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            OcultarPnlMsgs();
            history_->hide();
        });
    }

    setAcceptDrops(true);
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

    const PrereqVisibility shown = prereqVisibility(environment_.os);
    ui_.MnuW7SP1->setVisible(shown.servicePack);
    ui_.MnuKB3126587->setVisible(shown.kb3126587);
    ui_.MnuW7DLL->setVisible(shown.corePathDll);
    ui_.MnuKB2999226->setVisible(shown.kb2999226);
    ui_.MnuFirefox->setVisible(shown.firefox);
    ui_.MnuChrome->setVisible(shown.chrome);
    ui_.MnuCerts->setVisible(shown.certificates);
    ui_.MnuKLite->setVisible(shown.codecPack);

    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    loadSettings();

    setWindowTitle(ProductInfo::kCaption);
    QApplication::setApplicationDisplayName(ProductInfo::kCaption);
    ui_.trayIcon->setToolTip(ProductInfo::kCaption);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    ui_.PnlMsgs->setGeometry(0, ui_.client->height(), ui_.client->width(), ui_.PnlMsgs->height());
    ui_.BtnOcultar2->move(ui_.PnlMsgs->width() - ui_.BtnOcultar2->width() - 10, ui_.BtnOcultar2->y());
    ui_.LblMensaje->resize(ui_.BtnOcultar2->x() - 4 - ui_.LblMensaje->x(), ui_.LblMensaje->height());

    lastDownloadWindowPosition = QPoint(-1, -1);
    downloadWindowOpen = false;
    downloadRunning = false;

    openDialogFolder = environment_.folders.documentsFolder;
    saveDialogFolder = environment_.folders.documentsFolder;

    taskbarProgressAvailable = TaskbarProgress::instance().setUp();
    removeLeftoverJobFolders(downloadFolder);

    if (environment_.os.major == 6 && environment_.os.minor == 1)
        ui_.PnlInfoInicio->move(61, ui_.PnlInfoInicio->y());
}

void TFrmVellora::FormDestroy()
{
    delete TFrmDownloading::instance(); // ends a running job's tools before the cache goes
    removeLeftoverJobFolders(downloadFolder);
    const AppFolders &folders = environment_.folders;
    deleteFolderTree(folders.cacheFolder);
    removeUnusedThumbnails(folders);
    removeLeftoverMeiFolders(folders.temporaryFolder);
}

void TFrmVellora::loadSettings()
{
    const MainWindowSettings::Loaded settings = MainWindowSettings(environment_.folders).load();
    behaviour_->apply(settings);
    downloadFolder = settings.downloadFolder;
    analysis_->DownloadFolder = downloadFolder;
    applyLanguage(settings.language);
}

void TFrmVellora::applyLanguage(const QString &displayName)
{
    const QString path = findLanguageFile(environment_.folders.languagesFolder, displayName);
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

void TFrmVellora::OcultarPnlMsgs()
{
    messages_->hide();
}

void TFrmVellora::openDownloadFolder()
{
    QDir().mkpath(downloadFolder);
    openLocalPath(downloadFolder);
}

void TFrmVellora::focusLinkBoxAtEnd()
{
    ui_.EdtEnlace->setFocus();
    ui_.EdtEnlace->end(false);
}

bool TFrmVellora::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui_.EdtEnlace) {
        if (type == QEvent::KeyPress)
            return linkBoxKey(static_cast<QKeyEvent *>(event));
        if (type == QEvent::MouseButtonPress) {
            history_->hide();
        } else if (type == QEvent::MouseButtonRelease) {
            QTimer::singleShot(0, this, [this] {
                if (!ui_.EdtEnlace->hasSelectedText())
                    ui_.EdtEnlace->selectAll();
            });
        }
        return false;
    }
    if (watched == ui_.BtnAnalizar && type == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::RightButton || button == Qt::MiddleButton) {
            openDownloadFolder();
            return true;
        }
        return false;
    }
    if (watched == ui_.ImgBtnYTInfo) {
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            ui_.ImgBtnYTInfo->setToolTip(texts_.format(Key::Str_ImgBtnYTInfo_Hint, {QStringLiteral("\n")}));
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
        if (history_->isVisible() && history_->count() > 0)
            analyseHistoryEntry(history_->firstId());
        else
            analyseLink(ui_.EdtEnlace->text(), LinkInput::Typed);
        return true;
    case Qt::Key_Escape:
        if (history_->isVisible()) {
            history_->hide();
            focusLinkBoxAtEnd();
        } else {
            ui_.EdtEnlace->clear();
        }
        return true;
    case Qt::Key_Down: {
        const QString typed = trimControlAndBlank(ui_.EdtEnlace->text());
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
        return false;
    }
}

void TFrmVellora::analyseHistoryEntry(const QString &videoId)
{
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
    if (mode == LinkInput::FromHistory) {
        ui_.EdtEnlace->setFocus();
        clearVideoPanel();
        runAnalysis({VideoRef::kMainService, typedText});
        return;
    }
    const QString link = trimControlAndBlank(typedText);
    const std::optional<VideoRef> ref = recognizeLink(link);
    if (link.isEmpty()) {
        showMessage(text(Key::MessagePanel_TextBoxVacio), MessageStrip::Information);
    } else if (!ref) {
        ui_.EdtEnlace->selectAll();
        showMessage(text(Key::MessagePanel_URLInvalida), MessageStrip::Warning);
    } else {
        ui_.EdtEnlace->setFocus();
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
    if (!ui_.BtnAnalizar->isEnabled() || analysis_->IsRunning())
        return;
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
    OcultarPnlMsgs();
    ui_.PnlInfoInicio->hide();
    setAnalysisControlsEnabled(false);
    analysisBusy = true;
    ui_.EdtEnlace->setText(CanonicalLink(ref));
    ui_.EdtEnlace->setCursorPosition(0);
    OcultarPnlMsgs();
    showBusyPanel(text(Key::Str_AnalyzingURL));
    analysis_->DownloadFolder = downloadFolder;
    analysis_->LanguageCode = userLanguageCode(userLocaleName());
    analysis_->Start(ref);
}

void TFrmVellora::analysisFinished(const AnalysisOutcome &outcome)
{
    bool success = outcome.success;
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
        if (outcome.ref.tag == VideoRef::kMainService)
            HistoryStore(environment_.folders).promote(outcome.ref.id);
        if (isVisible())
            focusLinkBoxAtEnd();
    } else {
        showMessage(text(Key::MessagePanel_NoVideoResults), MessageStrip::Warning);
        if (isVisible() && ui_.EdtEnlace->isEnabled()) {
            ui_.EdtEnlace->setFocus();
            ui_.EdtEnlace->selectAll();
        }
    }
    analysisBusy = false;
    if (success && outcome.directJob && StartDirectDownload)
        StartDirectDownload(*outcome.directJob);
}

void TFrmVellora::showVariantRows(const AnalysisOutcome &outcome)
{
    variantRows = outcome.rows;
    ui_.LstFormatos->clear();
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
    const QString id = variantRows.first().videoId;
    QByteArray jpeg;
    std::optional<QImage> picture;
    const QString thumbnail = cachedThumbnailPath(environment_.folders, id);
    if (!thumbnail.isEmpty() && readWholeFile(thumbnail, jpeg))
        picture = scalePictureIntoBox(jpeg, 320, 180, Qt::black);
    ui_.ImgThumbVideo->setPixmap(picture ? QPixmap::fromImage(*picture) : Pictures::defaultThumbnail(320, 180));
    ui_.ImgThumbVideo->show();

    QString shownTitle = outcome.title;
    shownTitle.replace(u'|', u'_');
    const QString hint = u' ' + shownTitle + QStringLiteral(" \n\n ")
        + texts_.format(Key::Str_CompletaInfoVideo,
                        {outcome.duration, QStringLiteral("\n\n ") + outcome.views, QStringLiteral("\n\n ") + outcome.date})
        + QStringLiteral("\n\n ") + watchUrl(SiteAddresses::standard(), id) + QStringLiteral(" \n");
    for (QWidget *widget : std::initializer_list<QWidget *>{ui_.ImgThumbVideo, ui_.LblTituloVideo,
                                                             ui_.LblFondoTituloVideo, ui_.downloadProgressLine})
        widget->setToolTip(hint);
    // A plain label shows "&" as it is; it is no mnemonic mark here.
    ui_.LblTituloVideo->setText(u' ' + outcome.title);
    ui_.LblTituloVideo->show();
    ui_.LblFondoTituloVideo->show();
    ui_.PnlVideo->show();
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
    dragMoveEvent(event);
}

void TFrmVellora::dragMoveEvent(QDragMoveEvent *event)
{
    if (ui_.BtnAnalizar->isEnabled() && droppedLink(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrmVellora::dropEvent(QDropEvent *event)
{
    const std::optional<QString> link = droppedLink(*event->mimeData());
    if (!link || !ui_.BtnAnalizar->isEnabled()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    analyseLinkFromOutside(*link);
}
