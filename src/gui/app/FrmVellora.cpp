#include "app/FrmVellora.h"

#include "platform/FolderTree.h"
#include "app/Pictures.h"
#include "app/ProductInfo.h"
#include "app/ThumbnailCache.h"
#include "app/ToolGuard.h"
#include "app/VideoInfoText.h"
#include "formats/FormatProbe.h"
#include "help/PrereqMenu.h"
#include "history/HistoryList.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "settings/ConfigFile.h"
#include "sources/WatchPage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QAction *namedAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction *checkAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = namedAction(menu, name, text);
    action->setCheckable(true);
    return action;
}

QFrame *whitePanel(QWidget *parent, const char *name)
{
    auto *panel = named(new QFrame(parent), name);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

TFrmVellora::TFrmVellora(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), environment_(environment)
{
    setObjectName(QStringLiteral("FrmVellora"));
    setWindowIcon(Pictures::applicationIcon());
    createControls();
    createMenus();
    createTrayIcon();
    connectReactions();
    FormCreate();
}

TFrmVellora::~TFrmVellora()
{
    FormDestroy();
}

void TFrmVellora::createControls()
{
    Client = named(new QWidget(this), "Client");
    Client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(Client);

    CoolBar1 = named(new QFrame(Client), "CoolBar1");
    CoolBar1->setGeometry(0, 0, kClientWidth, 32);
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    ToolBar1 = named(new QWidget(CoolBar1), "ToolBar1");
    ToolBar1->setGeometry(2, 2, kClientWidth - 4, 28);

    BtnHistorial = named(new QToolButton(ToolBar1), "BtnHistorial");
    BtnHistorial->setGeometry(0, 1, 26, 26);
    BtnHistorial->setIcon(Pictures::historyButton());
    BtnHistorial->setAutoRaise(true);
    EdtEnlace = named(new QLineEdit(ToolBar1), "EdtEnlace");
    EdtEnlace->setGeometry(28, 2, 449, 24);
    EdtEnlace->setPlaceholderText(QStringLiteral("Type or paste here a YouTube video link"));
    BtnAnalizar = named(new QToolButton(ToolBar1), "BtnAnalizar");
    BtnAnalizar->setGeometry(480, 1, 26, 26);
    BtnAnalizar->setIcon(Pictures::searchButton());
    BtnAnalizar->setAutoRaise(true);
    BtnAnalizar->setToolTip(QStringLiteral(
        " Left-Click: Search Videos \r\n\r\n Right-Click: Open Download Folder \r\n "));

    Panel2 = whitePanel(Client, "Panel2");
    Panel2->setGeometry(0, 32, kClientWidth, kClientHeight - 32);

    PnlInfoInicio = whitePanel(Panel2, "PnlInfoInicio");
    PnlInfoInicio->setGeometry(56, 50, 400, 110);
    PnlInfoInicio->setFrameShape(QFrame::StyledPanel);
    Image1 = named(new QLabel(PnlInfoInicio), "Image1");
    Image1->setGeometry(12, 31, 48, 48);
    Image1->setPixmap(Pictures::demoLink48());
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral(" Click here to test a YouTube video now! \r\n "));
    Label2 = named(new QLabel(PnlInfoInicio), "Label2");
    Label2->setGeometry(72, 10, 316, 90);
    Label2->setWordWrap(true);
    Label2->setText(QStringLiteral("Paste a YouTube video link in the text bar above or drag and drop the "
                                   "link from your web browser to this window."));
    Image2 = named(new QLabel(PnlInfoInicio), "Image2");
    Image2->setGeometry(0, 0, 150, 150);
    Label3 = named(new QLabel(PnlInfoInicio), "Label3");
    Label3->setText(QStringLiteral("Searching videos..."));
    Label3->adjustSize();
    BusyAnimation = named(new QTimer(this), "BusyAnimation");
    BusyAnimation->setInterval(80);
    connect(BusyAnimation, &QTimer::timeout, this, [this] {
        busyFrame_ = (busyFrame_ + 1) % Pictures::kBusyFrameCount;
        Image2->setPixmap(Pictures::busyFrame(busyFrame_, Image2->width()));
    });

    PnlVideo = whitePanel(Panel2, "PnlVideo");
    PnlVideo->setGeometry(0, 0, Panel2->width(), Panel2->height());
    LblFondoTituloVideo = named(new QLabel(PnlVideo), "LblFondoTituloVideo");
    LblFondoTituloVideo->setGeometry(0, 0, PnlVideo->width(), 24);
    LblFondoTituloVideo->setAutoFillBackground(true);
    QPalette strip = LblFondoTituloVideo->palette();
    strip.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    LblFondoTituloVideo->setPalette(strip);
    LblTituloVideo = named(new QLabel(PnlVideo), "LblTituloVideo");
    LblTituloVideo->setGeometry(6, 4, PnlVideo->width() - 32, 16);
    QPalette titleText = LblTituloVideo->palette();
    titleText.setColor(QPalette::WindowText, Qt::white);
    LblTituloVideo->setPalette(titleText);
    QFont titleFont = LblTituloVideo->font();
    titleFont.setBold(true);
    LblTituloVideo->setFont(titleFont);
    ImgBtnYTInfo = named(new QLabel(PnlVideo), "ImgBtnYTInfo");
    ImgBtnYTInfo->setGeometry(PnlVideo->width() - 22, 4, 16, 16);
    ImgBtnYTInfo->setPixmap(Pictures::infoButton16());
    ImgBtnYTInfo->setCursor(Qt::PointingHandCursor);
    Gauge1 = named(new QProgressBar(PnlVideo), "Gauge1");
    Gauge1->setGeometry(0, 24, 320, 2);
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    ImgThumbVideo = named(new QLabel(PnlVideo), "ImgThumbVideo");
    ImgThumbVideo->setGeometry(0, 26, 320, 180);
    LstFormatos = named(new QTreeWidget(PnlVideo), "LstFormatos");
    LstFormatos->setGeometry(322, 26, PnlVideo->width() - 322, PnlVideo->height() - 26);
    LstFormatos->setHeaderHidden(true);
    LstFormatos->setRootIsDecorated(false);
    LstFormatos->setIconSize(QSize(16, 22));
    LstFormatos->setFrameShape(QFrame::NoFrame);
    LstFormatos->setColumnWidth(0, 147);
    LstFormatos->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstFormatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstFormatos->viewport()->setCursor(Qt::PointingHandCursor);

    PnlMsgs = whitePanel(Client, "PnlMsgs");
    PnlMsgs->setGeometry(0, kClientHeight, kClientWidth, 25);
    auto *topLine = new QFrame(PnlMsgs);
    topLine->setGeometry(0, 0, kClientWidth, 2);
    topLine->setAutoFillBackground(true);
    QPalette line = topLine->palette();
    line.setColor(QPalette::Window, QColor(0xC8, 0xC8, 0xC8));
    topLine->setPalette(line);
    ImgMsg1 = named(new QLabel(PnlMsgs), "ImgMsg1");
    ImgMsg1->setGeometry(12, 6, 16, 16);
    ImgMsg1->setPixmap(Pictures::information16());
    ImgMsg2 = named(new QLabel(PnlMsgs), "ImgMsg2");
    ImgMsg2->setGeometry(40, 6, 16, 16);
    ImgMsg2->setPixmap(Pictures::warning16());
    LblMensaje = named(new QLabel(PnlMsgs), "LblMensaje");
    LblMensaje->setGeometry(37, 5, 300, 18);
    BtnOcultar2 = named(new QToolButton(PnlMsgs), "BtnOcultar2");
    BtnOcultar2->setText(QStringLiteral("x"));
    BtnOcultar2->setAutoRaise(true);
    BtnOcultar2->setToolTip(QStringLiteral("Hide"));
    BtnOcultar2->setGeometry(0, 5, 17, 17);

    PnlHistorial = named(new QFrame(Client), "PnlHistorial");
    PnlHistorial->setFrameShape(QFrame::Box);
    PnlHistorial->setAutoFillBackground(true);
    PnlHistorial->resize(EdtEnlace->width(), 196);
    LstHistorial = named(new QListWidget(PnlHistorial), "LstHistorial");
    LstHistorial->setGeometry(1, 1, PnlHistorial->width() - 2, PnlHistorial->height() - 24);
    LstHistorial->setFrameShape(QFrame::NoFrame);
    LstHistorial->setIconSize(QSize(80, 45));
    LstHistorial->viewport()->setCursor(Qt::PointingHandCursor);
    Panel1 = named(new QFrame(PnlHistorial), "Panel1");
    Panel1->setGeometry(1, PnlHistorial->height() - 23, PnlHistorial->width() - 2, 22);
    Label1 = named(new QLabel(Panel1), "Label1");
    Label1->setGeometry(6, 3, Panel1->width() - 40, 16);
    BtnOcultar = named(new QToolButton(Panel1), "BtnOcultar");
    BtnOcultar->setText(QStringLiteral("x"));
    BtnOcultar->setAutoRaise(true);
    BtnOcultar->setToolTip(QStringLiteral("Hide"));
    BtnOcultar->resize(17, 17);

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(10);
    Timer2 = named(new QTimer(this), "Timer2");
    Timer2->setInterval(4000);
    Timer3 = named(new QTimer(this), "Timer3");
    Timer3->setInterval(10);
}

void TFrmVellora::createMenus()
{
    QMenuBar *bar = menuBar();

    MnuArchivo = named(bar->addMenu(QStringLiteral("File")), "MnuArchivo");
    MnuDestFolder = namedAction(MnuArchivo, "MnuDestFolder", QStringLiteral("Change Download Folder..."));
    MnuHistorial = named(MnuArchivo->addMenu(QStringLiteral("History Manager")), "MnuHistorial");
    MnuLimpiarHistorial = namedAction(MnuHistorial, "MnuLimpiarHistorial", QStringLiteral("Clean..."));
    MnuRespaldarHistorial = namedAction(MnuHistorial, "MnuRespaldarHistorial", QStringLiteral("Backup..."));
    MnuImportarHistorial = namedAction(MnuHistorial, "MnuImportarHistorial", QStringLiteral("Import..."));
    MnuArchivo->addSeparator();
    MnuSalir = namedAction(MnuArchivo, "MnuSalir", QStringLiteral("Exit"));
    MnuSalir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

    MnuOpciones = named(bar->addMenu(QStringLiteral("Options")), "MnuOpciones");
    MnuSiempreVisible = checkAction(MnuOpciones, "MnuSiempreVisible", QStringLiteral("Always on Top"));
    MnuRecordarPosicionVentana = checkAction(MnuOpciones, "MnuRecordarPosicionVentana",
                                             QStringLiteral("Remember Current Window Position"));
    MnuMinimizar = checkAction(MnuOpciones, "MnuMinimizar", QStringLiteral("Minimizar en vez de salir"));
    MnuOpciones->addSeparator();
    MnuIdioma = named(MnuOpciones->addMenu(QStringLiteral("Idioma")), "MnuIdioma");

    MnuAyuda = named(bar->addMenu(QStringLiteral("Help")), "MnuAyuda");
    MnuPrereqs = named(MnuAyuda->addMenu(QStringLiteral("Prerequisites (Check Step by Step)")), "MnuPrereqs");
    // Hidden entries leave their separators side by side; the menu folds those into one.
    MnuPrereqs->setSeparatorsCollapsible(true);
    MnuFirefox = namedAction(MnuPrereqs, "MnuFirefox", QStringLiteral("Download and Install Mozilla Firefox"));
    MnuPrereqs->addSeparator();
    MnuW7SP1 = namedAction(MnuPrereqs, "MnuW7SP1", QStringLiteral("Download and Install Service Pack 1"));
    MnuPrereqs->addSeparator();
    MnuKB2999226 = namedAction(MnuPrereqs, "MnuKB2999226", QStringLiteral("Download and Install KB2999226 Update"));
    MnuPrereqs->addSeparator();
    MnuKB3126587 = namedAction(MnuPrereqs, "MnuKB3126587", QStringLiteral("Download and Install KB3126587 Update"));
    MnuPrereqs->addSeparator();
    MnuW7DLL = namedAction(MnuPrereqs, "MnuW7DLL", QStringLiteral("Download and Install Win Core Path x86 DLL"));
    MnuPrereqs->addSeparator();
    MnuKLite = namedAction(MnuPrereqs, "MnuKLite", QStringLiteral("Download and Install K-Lite Codec Pack"));
    MnuChrome = namedAction(MnuPrereqs, "MnuChrome", QStringLiteral("Download and Install Google Chrome"));
    MnuCerts = namedAction(MnuPrereqs, "MnuCerts", QStringLiteral("Download and Install Root Certificates Update"));
    MnuContentNotSupported = namedAction(MnuAyuda, "MnuContentNotSupported",
                                         QStringLiteral("Not Supported Content Information"));
    MnuAyuda->addSeparator();
    MnuFacebookWeb = namedAction(MnuAyuda, "MnuFacebookWeb", QStringLiteral("Visit Fanpage"));
    MnuSitioOficial = namedAction(MnuAyuda, "MnuSitioOficial", QStringLiteral("Visit Website"));
    MnuAyuda->addSeparator();
    MnuCheckUpdates = namedAction(MnuAyuda, "MnuCheckUpdates", QStringLiteral("Check for Updates..."));
    MnuAcercaDe = namedAction(MnuAyuda, "MnuAcercaDe", QStringLiteral("About..."));
    MnuAcercaDe->setShortcut(QKeySequence(Qt::Key_F1));
    MnuAcercaDe->setShortcutContext(Qt::ApplicationShortcut);
}

void TFrmVellora::createTrayIcon()
{
    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    PopItemMostrarAplicacion = namedAction(PopupMenu2, "PopItemMostrarAplicacion", QStringLiteral("Show"));
    PopupMenu2->addSeparator();
    PopItemSalir = namedAction(PopupMenu2, "PopItemSalir", QStringLiteral("Exit"));
    CoolTrayIcon1 = named(new QSystemTrayIcon(Pictures::applicationIcon(), this), "CoolTrayIcon1");
    CoolTrayIcon1->setContextMenu(PopupMenu2);
}

void TFrmVellora::FormCreate()
{
    buildLanguageMenu();
    firstActivation = true;

    PnlMsgs->hide();
    PnlHistorial->hide();
    MnuDestFolder->setEnabled(true);
    PnlMsgs->move(PnlMsgs->x(), Client->height());

    PnlHistorial->resize(EdtEnlace->width(), PnlHistorial->height());
    PnlHistorial->move(CoolBar1->x() + ToolBar1->x() + EdtEnlace->x(),
                       ToolBar1->y() + EdtEnlace->y() + EdtEnlace->height() - 1);
    BtnOcultar->move(Panel1->width() - BtnOcultar->width() - 5, (Panel1->height() - BtnOcultar->height()) / 2);

    PnlVideo->hide();
    Image2->hide();
    Label3->hide();
    PnlInfoInicio->setFrameShape(QFrame::NoFrame);
    Gauge1->show();

    const PrereqVisibility shown = prereqVisibility(environment_.os);
    MnuW7SP1->setVisible(shown.servicePack);
    MnuKB3126587->setVisible(shown.kb3126587);
    MnuW7DLL->setVisible(shown.corePathDll);
    MnuKB2999226->setVisible(shown.kb2999226);
    MnuFirefox->setVisible(shown.firefox);
    MnuChrome->setVisible(shown.chrome);
    MnuCerts->setVisible(shown.certificates);
    MnuKLite->setVisible(shown.codecPack);

    loadSettings();

    setWindowTitle(ProductInfo::kCaption);
    QApplication::setApplicationDisplayName(ProductInfo::kCaption);
    CoolTrayIcon1->setToolTip(ProductInfo::kCaption);

    Qt::WindowFlags flags = Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (MnuSiempreVisible->isChecked())
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    PnlMsgs->setGeometry(0, Client->height(), Client->width(), PnlMsgs->height());
    BtnOcultar2->move(PnlMsgs->width() - BtnOcultar2->width() - 10, BtnOcultar2->y());
    LblMensaje->resize(BtnOcultar2->x() - 4 - LblMensaje->x(), LblMensaje->height());

    lastDownloadWindowPosition = QPoint(-1, -1);
    downloadWindowOpen = false;
    downloadRunning = false;

    openDialogFolder = environment_.folders.documentsFolder;
    saveDialogFolder = environment_.folders.documentsFolder;

    // No taskbar on our desktops carries a progress display.
    taskbarProgressAvailable = false;

    if (environment_.os.major == 6 && environment_.os.minor == 1)
        PnlInfoInicio->move(61, PnlInfoInicio->y());
}

void TFrmVellora::FormDestroy()
{
    const AppFolders &folders = environment_.folders;
    deleteFolderTree(folders.cacheFolder);
    removeUnusedThumbnails(folders);
    removeLeftoverMeiFolders(folders.temporaryFolder);
}

void TFrmVellora::bringForward()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

namespace {

// Runs a function when the scope ends, however it ends.
template <typename Function>
class ScopeExit {
public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ~ScopeExit() { function_(); }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    Function function_;
};

QString escapeMnemonic(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

const char kLanguageNameProperty[] = "languageName";

} // namespace

void TFrmVellora::connectReactions()
{
    connect(Timer1, &QTimer::timeout, this, &TFrmVellora::slideIn);
    connect(Timer2, &QTimer::timeout, this, [this] {
        if (EdtEnlace->isEnabled())
            OcultarPnlMsgs();
    });
    connect(Timer3, &QTimer::timeout, this, &TFrmVellora::slideOut);
    connect(BtnOcultar2, &QToolButton::clicked, this, [this] {
        Timer1->stop();
        Timer2->stop();
        Timer3->stop();
        PnlMsgs->hide();
        PnlMsgs->move(PnlMsgs->x(), Client->height());
    });

    connect(BtnAnalizar, &QToolButton::clicked, this, [this] { analyseLink(EdtEnlace->text(), LinkInput::Typed); });
    connect(EdtEnlace, &QLineEdit::textChanged, this, [this](const QString &value) {
        if (analysisBusy)
            return;
        OcultarPnlMsgs();
        fillFromSearch(trimControlAndBlank(DecodeUrlText(value)));
        PnlHistorial->setVisible(LstHistorial->count() > 0);
        if (PnlHistorial->isVisible())
            PnlHistorial->raise();
    });
    connect(BtnHistorial, &QToolButton::clicked, this, [this] {
        OcultarPnlMsgs();
        if (PnlHistorial->isVisible()) {
            hideHistoryDropDown();
            EdtEnlace->setFocus();
            EdtEnlace->end(false);
            return;
        }
        LlenarLstHistorialTodos();
        if (LstHistorial->count() == 0) {
            showMessage(text(QStringLiteral("MessagePanel_HistorialVacio")), 1);
            return;
        }
        PnlHistorial->show();
        PnlHistorial->raise();
        LstHistorial->setFocus();
    });
    connect(BtnOcultar, &QToolButton::clicked, this, [this] {
        hideHistoryDropDown();
        EdtEnlace->setFocus();
        EdtEnlace->end(false);
    });

    connect(MnuSiempreVisible, &QAction::triggered, this, [this](bool checked) {
        setWindowFlag(Qt::WindowStaysOnTopHint, checked);
        show();
        ConfigFile(environment_.folders).EscribirArchivoConfig(SettingNames::kAlwaysOnTop,
                                                               checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(MnuRecordarPosicionVentana, &QAction::triggered, this, [this](bool checked) {
        const ConfigFile config(environment_.folders);
        writeWindowPosition();
        config.EscribirArchivoConfig(SettingNames::kRememberPosition, checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(MnuMinimizar, &QAction::triggered, this, [this](bool checked) {
        ConfigFile(environment_.folders).EscribirArchivoConfig(SettingNames::kMinimizeInsteadOfExit,
                                                               checked ? QStringLiteral("1") : QStringLiteral("0"));
        setTrayShown(checked);
    });
    connect(MnuSalir, &QAction::triggered, this, [this] {
        setTrayShown(false);
        close();
    });
    connect(PopItemSalir, &QAction::triggered, MnuSalir, &QAction::trigger);
    connect(PopItemMostrarAplicacion, &QAction::triggered, this, &TFrmVellora::bringForward);
    connect(CoolTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            bringForward();
    });
    for (QMenu *menu : {MnuArchivo, MnuOpciones, MnuAyuda}) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            OcultarPnlMsgs();
            hideHistoryDropDown();
        });
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TFrmVellora::applicationActivation);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { endSession(); });

    moveSettled_ = new QTimer(this);
    moveSettled_->setSingleShot(true);
    moveSettled_->setInterval(400);
    connect(moveSettled_, &QTimer::timeout, this, &TFrmVellora::writeWindowPosition);

    setAcceptDrops(true);
    for (QWidget *widget : std::initializer_list<QWidget *>{EdtEnlace, BtnAnalizar, Panel2, PnlVideo, ImgThumbVideo,
                                                             LblFondoTituloVideo, LblTituloVideo, PnlInfoInicio, Image1,
                                                             Image2, Label2, Label3, ImgBtnYTInfo, Panel1, Label1,
                                                             LstHistorial, LstHistorial->viewport()})
        widget->installEventFilter(this);
    ImgBtnYTInfo->setMouseTracking(true);
}

bool TFrmVellora::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == EdtEnlace) {
        if (type == QEvent::KeyPress) {
            bool handled = false;
            linkBoxKey(static_cast<QKeyEvent *>(event), handled);
            if (handled)
                return true;
        } else if (type == QEvent::MouseButtonPress) {
            hideHistoryDropDown();
        } else if (type == QEvent::MouseButtonRelease) {
            QTimer::singleShot(0, this, [this] {
                if (!EdtEnlace->hasSelectedText())
                    EdtEnlace->selectAll();
            });
        }
        return false;
    }
    if (watched == BtnAnalizar && type == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::RightButton || button == Qt::MiddleButton) {
            openDownloadFolder();
            return true;
        }
        return false;
    }
    if (watched == ImgBtnYTInfo) {
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            ImgBtnYTInfo->setToolTip(texts_.format(QStringLiteral("Str_ImgBtnYTInfo_Hint"), {QStringLiteral("\n")}));
        if (type == QEvent::MouseButtonRelease && !currentVideoId.isEmpty())
            openWebAddress(CanonicalLink({VideoRef::kMainService, currentVideoId}));
        return false;
    }
    if (watched == Image1 && type == QEvent::MouseButtonRelease) {
        hideHistoryDropDown();
        analysisBusy = true;
        EdtEnlace->setText(CanonicalLink({VideoRef::kMainService, kDemoVideoId}));
        analyseLink(kDemoVideoId, LinkInput::FromHistory);
        return true;
    }
    if (watched == LstHistorial || watched == LstHistorial->viewport()) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                hideHistoryDropDown();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                historyPicked();
                return true;
            }
        } else if (type == QEvent::MouseButtonRelease && watched == LstHistorial->viewport()) {
            if (QListWidgetItem *item = LstHistorial->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
                LstHistorial->setCurrentItem(item);
            historyPicked();
            return true;
        } else if (type == QEvent::FocusOut && watched == LstHistorial && PnlHistorial->isVisible()) {
            QTimer::singleShot(0, this, [this] {
                if (!LstHistorial->hasFocus() && PnlHistorial->isVisible()) {
                    hideHistoryDropDown();
                    EdtEnlace->setFocus();
                    EdtEnlace->end(false);
                }
            });
        }
        return false;
    }
    if ((watched == Panel1 || watched == Label1) && type == QEvent::MouseButtonPress) {
        hideHistoryDropDown();
        EdtEnlace->setFocus();
        EdtEnlace->end(false);
        return false;
    }
    const bool videoArea = watched == Panel2 || watched == PnlVideo || watched == ImgThumbVideo
        || watched == LblFondoTituloVideo || watched == LblTituloVideo;
    const bool startArea = watched == PnlInfoInicio || watched == Image2 || watched == Label2 || watched == Label3;
    if (type == QEvent::MouseButtonDblClick && (videoArea || startArea)) {
        openDownloadFolder();
        return true;
    }
    if (type == QEvent::MouseButtonPress && videoArea) {
        OcultarPnlMsgs();
        hideHistoryDropDown();
    }
    return false;
}

void TFrmVellora::linkBoxKey(QKeyEvent *event, bool &handled)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handled = true;
        if (PnlHistorial->isVisible() && LstHistorial->count() > 0) {
            analysisBusy = true;
            const QString id = LstHistorial->item(0)->data(Qt::UserRole).toString();
            EdtEnlace->setText(CanonicalLink({VideoRef::kMainService, id}));
            analyseLink(id, LinkInput::FromHistory);
        } else {
            analyseLink(EdtEnlace->text(), LinkInput::Typed);
        }
        return;
    case Qt::Key_Escape:
        handled = true;
        if (PnlHistorial->isVisible()) {
            hideHistoryDropDown();
            EdtEnlace->setFocus();
            EdtEnlace->end(false);
        } else {
            EdtEnlace->clear();
        }
        return;
    case Qt::Key_Down: {
        handled = true;
        const QString typed = trimControlAndBlank(EdtEnlace->text());
        if (!typed.isEmpty()) {
            const bool wasVisible = PnlHistorial->isVisible();
            fillFromSearch(trimControlAndBlank(DecodeUrlText(EdtEnlace->text())));
            if (wasVisible) {
                LstHistorial->setFocus();
                if (LstHistorial->count() > 1)
                    LstHistorial->setCurrentRow(1);
            }
            PnlHistorial->setVisible(LstHistorial->count() > 0);
        } else {
            LlenarLstHistorialTodos();
            if (LstHistorial->count() > 0) {
                PnlHistorial->show();
                LstHistorial->setFocus();
                LstHistorial->setCurrentRow(0);
            }
        }
        if (PnlHistorial->isVisible())
            PnlHistorial->raise();
        return;
    }
    default:
        return;
    }
}

void TFrmVellora::historyPicked()
{
    hideHistoryDropDown();
    QListWidgetItem *item = LstHistorial->currentItem();
    if (!item)
        return;
    const QString id = item->data(Qt::UserRole).toString();
    analysisBusy = true;
    EdtEnlace->setText(CanonicalLink({VideoRef::kMainService, id}));
    analyseLink(id, LinkInput::FromHistory);
}

void TFrmVellora::hideHistoryDropDown()
{
    if (PnlHistorial->isVisible())
        PnlHistorial->hide();
}

void TFrmVellora::addHistoryRows(const QList<HistoryEntryView> &rows)
{
    const QPixmap placeholder = Pictures::defaultThumbnail(80, 45);
    LstHistorial->setUpdatesEnabled(false);
    LstHistorial->clear();
    for (const HistoryEntryView &row : rows) {
        auto *item = new QListWidgetItem(row.caption, LstHistorial);
        item->setData(Qt::UserRole, row.videoId);
        item->setData(Qt::UserRole + 1, row.storedTitle);
        item->setToolTip(u' ' + row.storedTitle + QStringLiteral(" \n\n ")
                         + CanonicalLink({VideoRef::kMainService, row.videoId}) + QStringLiteral(" \n"));
        QPixmap picture = placeholder;
        QByteArray jpeg;
        if (readWholeFile(cachedThumbnailPath(environment_.folders, row.videoId), jpeg)) {
            if (const auto scaled = scalePictureIntoBox(jpeg, 80, 45, Qt::black))
                picture = QPixmap::fromImage(*scaled);
        }
        item->setIcon(picture);
    }
    LstHistorial->setUpdatesEnabled(true);
}

void TFrmVellora::LlenarLstHistorialTodos()
{
    QList<HistoryEntryView> rows;
    for (const HistoryEntry &entry : HistoryStore(environment_.folders).read())
        rows.append({historyCaption(entry.title, true), entry.id, entry.title});
    addHistoryRows(rows);
    const int count = LstHistorial->count();
    Label1->setText(texts_.format(count == 1 ? QStringLiteral("Str_HistorialTotalUno") : QStringLiteral("Str_HistorialTotalVarios"),
                                  {QString::number(count)}));
}

void TFrmVellora::fillFromSearch(const QString &searchText)
{
    QList<HistoryEntryView> rows;
    for (const HistoryEntry &entry : HistoryStore(environment_.folders).search(searchText))
        rows.append({historyCaption(entry.title, false), entry.id, entry.title});
    addHistoryRows(rows);
    if (LstHistorial->count() > 0)
        LstHistorial->setCurrentRow(0);
    const int count = LstHistorial->count();
    Label1->setText(texts_.format(count == 1 ? QStringLiteral("Str_HistorialResultadoUno")
                                             : QStringLiteral("Str_HistorialResultadoVarios"),
                                  {QString::number(count)}));
}

void TFrmVellora::analyseLink(const QString &typedText, LinkInput mode)
{
    hideHistoryDropDown();
    try {
        if (mode == LinkInput::FromHistory) {
            EdtEnlace->setFocus();
            clearVideoPanel();
            runAnalysis({VideoRef::kMainService, typedText});
            return;
        }
        const QString link = trimControlAndBlank(typedText);
        if (link.isEmpty()) {
            showMessage(text(QStringLiteral("MessagePanel_TextBoxVacio")), 1);
        } else if (IsMainServiceLink(link)) {
            EdtEnlace->setFocus();
            clearVideoPanel();
            runAnalysis({VideoRef::kMainService, ExtractMainServiceId(link)});
        } else if (IsSecondSiteLink(link)) {
            EdtEnlace->setFocus();
            if (downloadWindowOpen && downloadRunning) {
                showMessageBox(this, {text(QStringLiteral("MessageBox_DescargaActiva_Caption")),
                                      text(QStringLiteral("MessageBox_DescargaActiva_Text")), MessageIcon::Information,
                                      MessageButtons::Ok, true});
                return;
            }
            clearVideoPanel();
            runAnalysis({VideoRef::kSecondSite, ExtractSecondSiteId(link)});
        } else {
            EdtEnlace->selectAll();
            showMessage(text(QStringLiteral("MessagePanel_URLInvalida")), 2);
        }
    } catch (const std::exception &error) {
        showErrorBox(ProductInfo::kName, QString::fromLocal8Bit(error.what()));
    }
}

void TFrmVellora::setAnalysisControlsEnabled(bool enabled)
{
    for (QAction *action : {MnuArchivo->menuAction(), MnuOpciones->menuAction(), MnuAyuda->menuAction(), PopItemSalir})
        action->setEnabled(enabled);
    BtnHistorial->setEnabled(enabled);
    BtnAnalizar->setEnabled(enabled);
    EdtEnlace->setEnabled(enabled);
}

void TFrmVellora::showBusyPanel(const QString &status)
{
    Image1->hide();
    Label2->hide();
    PnlInfoInicio->resize(155, 155);
    Image2->move((PnlInfoInicio->width() - Image2->width()) / 2, (PnlInfoInicio->height() - Image2->height()) / 2);
    PnlInfoInicio->move((Panel2->width() - PnlInfoInicio->width()) / 2, (Panel2->height() - PnlInfoInicio->height()) / 2);
    Image2->setPixmap(Pictures::busyFrame(busyFrame_, Image2->width()));
    Image2->show();
    Label3->setText(status);
    Label3->adjustSize();
    Label3->move((PnlInfoInicio->width() - Label3->width()) / 2, (PnlInfoInicio->height() - Label3->height()) / 2);
    Label3->raise();
    PnlInfoInicio->show();
    Label3->show();
    BusyAnimation->start();
}

void TFrmVellora::runAnalysis(const VideoRef &ref)
{
    OcultarPnlMsgs();
    PnlInfoInicio->hide();
    setAnalysisControlsEnabled(false);
    analysisBusy = true;
    EdtEnlace->setText(CanonicalLink(ref));
    EdtEnlace->setCursorPosition(0);
    OcultarPnlMsgs();
    showBusyPanel(text(QStringLiteral("Str_AnalyzingURL")));

    bool success = false;
    ScopeExit completion([this, &ref, &success] { finishAnalysis(ref, success); });

    if (ref.tag == VideoRef::kSecondSite) {
        analyseSecondSite(ref.id, success);
        return;
    }
    const AppFolders &folders = environment_.folders;
    const WatchPageInfo page = fetchWatchPageMetadata(folders, environment_.sites, ref.id);
    QString title = trimControlAndBlank(ref.id == kDemoVideoId ? QStringLiteral("La Patagonia - Chile") : page.title);
    if (title.isEmpty())
        title = QStringLiteral("Video ") + ref.id;
    const QString length = trimControlAndBlank(page.length);
    const QString views = trimControlAndBlank(page.views);
    const QString date = trimControlAndBlank(page.date);
    const QString duration = length.isEmpty() ? text(QStringLiteral("Str_ErrorInfoDuracionVideo"))
                                              : durationText(length.toLongLong());
    const QString viewText = views.isEmpty() ? text(QStringLiteral("Str_ErrorInfoRecuentoVideo")) : viewCountText(views);
    const QString dateText = date.isEmpty() ? text(QStringLiteral("Str_ErrorInfoFechaVideo")) : date.left(10);

    Label3->setText(text(QStringLiteral("Str_SearchingVideos")));
    Label3->adjustSize();
    Label3->move((PnlInfoInicio->width() - Label3->width()) / 2, (PnlInfoInicio->height() - Label3->height()) / 2);
    const QStringList listing = probeFormats(extractorPathOrExit(this, folders), environment_.sites, ref.id);
    if (listing.isEmpty())
        return;
    fetchThumbnailIfMissing(folders, environment_.sites, ref.id, page.maxresThumbnail);
    variantRows = buildVariantRows(listing, ref.id, title, page.has4320p60, userLanguageCode(userLocaleName()));
    LstFormatos->clear();
    const QIcon icons[3] = {Pictures::filmReel(), Pictures::playTriangle(), Pictures::musicalNote()};
    for (const FormatEntry &row : variantRows) {
        auto *item = new QTreeWidgetItem(LstFormatos, {row.label});
        item->setIcon(0, icons[row.icon]);
        const QString key = row.icon == FormatEntry::MusicalNote ? QStringLiteral("Str_DescargarAudioComo")
                                                                 : QStringLiteral("Str_DescargarVideoComo");
        item->setToolTip(0, texts_.format(key, {QStringLiteral("\n"), row.label}));
    }
    if (!variantRows.isEmpty())
        completeVideoPanel(title, duration, viewText, dateText);
    success = LstFormatos->topLevelItemCount() > 0;
}

void TFrmVellora::analyseSecondSite(const QString &pageId, bool &success)
{
    QString title = SecondSiteTitle ? trimControlAndBlank(SecondSiteTitle(pageId)) : QString();
    if (title.isEmpty())
        title = QStringLiteral("Video ") + pageId;
    QString mediaUrl = SecondSiteMediaUrl ? SecondSiteMediaUrl(pageId) : QString();
    if (mediaUrl.isEmpty())
        return;
    if (environment_.os.major == 6 && environment_.os.minor == 1 && mediaUrl.endsWith(QLatin1String("==")))
        mediaUrl.replace(QStringLiteral("https"), QStringLiteral("http"));
    success = true;
    if (StartDirectDownload)
        StartDirectDownload({sanitizeFileName(title) + mediaExtension(mediaUrl), downloadFolder, mediaUrl, pageId, title,
                             VideoRef::kSecondSite});
}

void TFrmVellora::completeVideoPanel(const QString &title, const QString &duration, const QString &views,
                                     const QString &date)
{
    const QString id = variantRows.first().videoId;
    QByteArray jpeg;
    std::optional<QImage> picture;
    if (readWholeFile(cachedThumbnailPath(environment_.folders, id), jpeg))
        picture = scalePictureIntoBox(jpeg, 320, 180, Qt::black);
    ImgThumbVideo->setPixmap(picture ? QPixmap::fromImage(*picture) : Pictures::defaultThumbnail(320, 180));
    ImgThumbVideo->show();

    QString shownTitle = title;
    shownTitle.replace(u'|', u'_');
    const QString hint = u' ' + shownTitle + QStringLiteral(" \n\n ")
        + texts_.format(QStringLiteral("Str_CompletaInfoVideo"),
                        {duration, QStringLiteral("\n\n ") + views, QStringLiteral("\n\n ") + date})
        + QStringLiteral("\n\n ") + watchUrl(SiteAddresses::standard(), id) + QStringLiteral(" \n");
    for (QWidget *widget : std::initializer_list<QWidget *>{ImgThumbVideo, LblTituloVideo, LblFondoTituloVideo, Gauge1})
        widget->setToolTip(hint);
    // A plain label shows "&" as it is; it is no mnemonic mark here.
    LblTituloVideo->setText(u' ' + title);
    LblTituloVideo->show();
    LblFondoTituloVideo->show();
    PnlVideo->show();
    currentVideoId = id;
}

void TFrmVellora::finishAnalysis(const VideoRef &ref, bool success)
{
    setAnalysisControlsEnabled(true);
    BusyAnimation->stop();
    PnlInfoInicio->hide();
    Image2->hide();
    Label3->hide();
    if (success) {
        OcultarPnlMsgs();
        if (ref.tag == VideoRef::kMainService)
            HistoryStore(environment_.folders).promote(ref.id);
        if (isVisible()) {
            EdtEnlace->setFocus();
            EdtEnlace->end(false);
        }
    } else {
        showMessage(text(QStringLiteral("MessagePanel_NoVideoResults")), 2);
        if (isVisible() && EdtEnlace->isEnabled()) {
            EdtEnlace->setFocus();
            EdtEnlace->selectAll();
        }
    }
    analysisBusy = false;
}

void TFrmVellora::clearVideoPanel()
{
    PnlVideo->hide();
    LstFormatos->clear();
    variantRows.clear();
    ImgThumbVideo->clear();
    ImgThumbVideo->setToolTip(QString());
    LblTituloVideo->clear();
    currentVideoId.clear();
}

void TFrmVellora::showMessage(const QString &message, int kind)
{
    ImgMsg1->hide();
    ImgMsg2->hide();
    ImgMsg2->move(ImgMsg1->pos());
    LblMensaje->setText(message);
    BtnOcultar2->show();
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    (kind == 1 ? ImgMsg1 : ImgMsg2)->show();
    PnlMsgs->show();
    PnlMsgs->raise();
    if (PnlMsgs->y() == Client->height() - PnlMsgs->height())
        Timer2->start();
    else
        Timer1->start();
}

void TFrmVellora::OcultarPnlMsgs()
{
    if (!PnlMsgs->isVisible())
        return;
    Timer1->stop();
    Timer2->stop();
    Timer3->start();
}

void TFrmVellora::slideIn()
{
    const int shown = Client->height() - PnlMsgs->height();
    if (PnlMsgs->y() != shown) {
        PnlMsgs->move(PnlMsgs->x(), PnlMsgs->y() - 1);
        return;
    }
    Timer1->stop();
    if (EdtEnlace->isEnabled()) {
        Timer2->start();
        PnlMsgs->move(PnlMsgs->x(), shown);
    }
}

void TFrmVellora::slideOut()
{
    if (PnlMsgs->y() != Client->height()) {
        PnlMsgs->move(PnlMsgs->x(), PnlMsgs->y() + 1);
        return;
    }
    PnlMsgs->hide();
    Timer3->stop();
}

void TFrmVellora::openDownloadFolder()
{
    QDir().mkpath(downloadFolder);
    openLocalPath(downloadFolder);
}

void TFrmVellora::setTrayShown(bool shown)
{
    trayShown_ = shown;
    CoolTrayIcon1->setVisible(shown);
}

void TFrmVellora::endSession()
{
    endingSession_ = true;
    setTrayShown(false);
    close();
}

void TFrmVellora::closeEvent(QCloseEvent *event)
{
    if (trayShown_ && !endingSession_) {
        showMinimized();
        event->ignore();
        return;
    }
    event->accept();
}

void TFrmVellora::applicationActivation(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        if (firstActivation) {
            firstActivation = false;
            Panel2->setFocus();
        } else if (isVisible() && EdtEnlace->isEnabled()) {
            EdtEnlace->setFocus();
            EdtEnlace->selectAll();
        }
    } else if (state == Qt::ApplicationInactive) {
        hideHistoryDropDown();
    }
}

void TFrmVellora::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (isVisible())
        moveSettled_->start();
}

void TFrmVellora::writeWindowPosition()
{
    const ConfigFile config(environment_.folders);
    const bool remember = MnuRecordarPosicionVentana->isChecked();
    config.EscribirArchivoConfig(SettingNames::kWindowTop, remember ? QString::number(frameGeometry().top()) : QString());
    config.EscribirArchivoConfig(SettingNames::kWindowLeft, remember ? QString::number(frameGeometry().left()) : QString());
}

std::optional<QString> TFrmVellora::droppedLink(const QMimeData *dragged) const
{
    QString link;
    if (dragged->hasUrls() && !dragged->urls().isEmpty())
        link = dragged->urls().first().toString();
    else if (dragged->hasText())
        link = dragged->text();
    if (link.isEmpty() || (!IsMainServiceLink(link) && !IsSecondSiteLink(link)))
        return std::nullopt;
    return link;
}

void TFrmVellora::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void TFrmVellora::dragMoveEvent(QDragMoveEvent *event)
{
    if (BtnAnalizar->isEnabled() && droppedLink(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrmVellora::dropEvent(QDropEvent *event)
{
    const std::optional<QString> link = droppedLink(event->mimeData());
    if (!link || !BtnAnalizar->isEnabled()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    clearVideoPanel();
    try {
        if (IsMainServiceLink(*link)) {
            analysisBusy = true;
            const VideoRef ref{VideoRef::kMainService, ExtractMainServiceId(*link)};
            EdtEnlace->setText(CanonicalLink(ref));
            runAnalysis(ref);
        } else if (downloadWindowOpen && downloadRunning) {
            showMessageBox(this, {text(QStringLiteral("MessageBox_DescargaActiva_Caption")),
                                  text(QStringLiteral("MessageBox_DescargaActiva_Text")), MessageIcon::Information,
                                  MessageButtons::Ok, true});
        } else {
            analysisBusy = true;
            const VideoRef ref{VideoRef::kSecondSite, ExtractSecondSiteId(*link)};
            EdtEnlace->setText(CanonicalLink(ref));
            runAnalysis(ref);
        }
    } catch (const std::exception &error) {
        showErrorBox(ProductInfo::kName, QString::fromLocal8Bit(error.what()));
    }
}

void TFrmVellora::analyseLinkFromOutside(const QString &link)
{
    QMimeData dropped;
    dropped.setText(link);
    QDropEvent drop(QPointF(0, 0), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    dropEvent(&drop);
}

void TFrmVellora::loadSettings()
{
    const AppFolders &folders = environment_.folders;
    const ConfigFile config(folders);
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().size() : QSize();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate(); // the window has its final size before it is centred
    auto centre = [this, &config, &screen](bool writeValues) {
        const QSize size = frameGeometry().size();
        move((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
        config.EscribirArchivoConfig(SettingNames::kWindowTop, writeValues ? QString::number(y()) : QString());
        config.EscribirArchivoConfig(SettingNames::kWindowLeft, writeValues ? QString::number(x()) : QString());
    };
    if (config.LeerArchivoConfig(SettingNames::kRememberPosition) == QLatin1String("1")) {
        MnuRecordarPosicionVentana->setChecked(true);
        const QString top = trimControlAndBlank(config.LeerArchivoConfig(SettingNames::kWindowTop));
        const QString left = trimControlAndBlank(config.LeerArchivoConfig(SettingNames::kWindowLeft));
        bool topOk = false;
        bool leftOk = false;
        const int topValue = top.toInt(&topOk);
        const int leftValue = left.toInt(&leftOk);
        if (topOk && leftOk)
            move(leftValue, topValue);
        else
            centre(true);
    } else {
        MnuRecordarPosicionVentana->setChecked(false);
        centre(false);
    }

    if (config.LeerArchivoConfig(SettingNames::kAlwaysOnTop) == QLatin1String("1")) {
        MnuSiempreVisible->setChecked(true);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        config.EscribirArchivoConfig(SettingNames::kAlwaysOnTop, QStringLiteral("1"));
    }

    downloadFolder = settleDownloadFolder(folders, config);

    MnuMinimizar->setChecked(true);
    setTrayShown(true);
    if (config.LeerArchivoConfig(SettingNames::kMinimizeInsteadOfExit) == QLatin1String("0")) {
        MnuMinimizar->setChecked(false);
        setTrayShown(false);
    }

    QString language = config.LeerArchivoConfig(SettingNames::kLanguage);
    if (language.isEmpty())
        language = kDefaultLanguage;
    applyLanguage(language);
}

void TFrmVellora::buildLanguageMenu()
{
    MnuIdioma->clear();
    delete languageGroup_;
    languageGroup_ = new QActionGroup(this);
    languageGroup_->setExclusive(true);
    const QList<LanguageFileInfo> files = listLanguageFiles(environment_.folders.languagesFolder);
    int added = 0;
    if (!files.isEmpty()) {
        QAction *more = MnuIdioma->addAction(moreLanguagesCaption_);
        more->setObjectName(QStringLiteral("MnuTraducirAMasIdiomas"));
        more->setData(1);
        MnuIdioma->addSeparator();
        for (const LanguageFileInfo &file : files) {
            if (file.displayName.isEmpty())
                continue;
            QAction *item = MnuIdioma->addAction(escapeMnemonic(file.displayName));
            item->setCheckable(true);
            item->setData(0);
            item->setProperty(kLanguageNameProperty, file.displayName);
            languageGroup_->addAction(item);
            ++added;
        }
    }
    if (added == 0) {
        MnuIdioma->clear();
        QAction *none = MnuIdioma->addAction(QStringLiteral("(No Languages Available)"));
        none->setEnabled(false);
        return;
    }
    connect(MnuIdioma, &QMenu::triggered, this, &TFrmVellora::languageItemClicked, Qt::UniqueConnection);
}

void TFrmVellora::languageItemClicked(QAction *item)
{
    if (item->data().toInt() != 0) {
        openLocalPath(environment_.folders.languagesFolder);
        return;
    }
    const QString name = item->property(kLanguageNameProperty).toString();
    if (name.isEmpty())
        return;
    ConfigFile(environment_.folders).EscribirArchivoConfig(SettingNames::kLanguage, name);
    applyLanguage(name);
}

QString TFrmVellora::text(const QString &key) const
{
    const auto prepared = preparedTexts_.constFind(key);
    return prepared != preparedTexts_.constEnd() ? *prepared : texts_.text(key);
}

void TFrmVellora::applyLanguage(const QString &displayName)
{
    const QString path = findLanguageFile(environment_.folders.languagesFolder, displayName);
    if (path.isEmpty())
        return;
    for (QAction *item : MnuIdioma->actions()) {
        const QString name = item->property(kLanguageNameProperty).toString();
        if (!name.isEmpty() && name.compare(displayName, Qt::CaseInsensitive) == 0)
            item->setChecked(true);
    }
    LanguageTexts loaded;
    if (!loaded.load(path))
        return;
    texts_ = loaded;
    auto key = [](const char *name) { return QLatin1String(name); };
    const struct {
        QAction *action;
        const char *key;
    } menuTexts[] = {
        {MnuArchivo->menuAction(), "FrmVellora_MnuArchivo_Caption"}, {MnuSalir, "FrmVellora_MnuSalir_Caption"},
        {MnuOpciones->menuAction(), "FrmVellora_MnuOpciones_Caption"}, {MnuIdioma->menuAction(), "FrmVellora_MnuIdioma_Caption"},
        {MnuDestFolder, "FrmVellora_MnuDestFolder_Caption"}, {MnuHistorial->menuAction(), "FrmVellora_MnuHistorial_Caption"},
        {MnuLimpiarHistorial, "FrmVellora_MnuLimpiarHistorial_Caption"},
        {MnuRespaldarHistorial, "FrmVellora_MnuRespaldarHistorial_Caption"},
        {MnuImportarHistorial, "FrmVellora_MnuImportarHistorial_Caption"},
        {MnuSiempreVisible, "FrmVellora_MnuSiempreVisible_Caption"},
        {MnuRecordarPosicionVentana, "FrmVellora_MnuRecordarPosicionVentana_Caption"},
        {MnuMinimizar, "FrmVellora_MnuMinimizar_Caption"}, {MnuAyuda->menuAction(), "FrmVellora_MnuAyuda_Caption"},
        {MnuPrereqs->menuAction(), "FrmVellora_MnuPrereqs_Caption"}, {MnuFirefox, "FrmVellora_MnuFirefox_Caption"},
        {MnuCerts, "FrmVellora_MnuCerts_Caption"}, {MnuW7SP1, "FrmVellora_MnuW7SP1_Caption"},
        {MnuKB2999226, "FrmVellora_MnuKB2999226_Caption"}, {MnuKB3126587, "FrmVellora_MnuKB3126587_Caption"},
        {MnuW7DLL, "FrmVellora_MnuW7DLL_Caption"}, {MnuKLite, "FrmVellora_MnuKLite_Caption"},
        {MnuChrome, "FrmVellora_MnuChrome_Caption"}, {MnuContentNotSupported, "FrmVellora_MnuContentNotSupported_Caption"},
        {MnuFacebookWeb, "FrmVellora_MnuFacebookWeb_Caption"}, {MnuSitioOficial, "FrmVellora_MnuSitioOficial_Caption"},
        {MnuCheckUpdates, "FrmVellora_MnuCheckUpdates_Caption"},
        {PopItemMostrarAplicacion, "FrmVellora_PopItemMostrarAplicacion_Caption"},
    };
    for (const auto &entry : menuTexts)
        entry.action->setText(texts_.text(key(entry.key)));
    MnuAcercaDe->setText(texts_.format(QStringLiteral("FrmVellora_MnuAcercaDe_Caption"), {ProductInfo::kName}));
    BtnAnalizar->setToolTip(texts_.format(QStringLiteral("FrmVellora_BtnAnalizar_Hint"), {QStringLiteral("\r\n")}));
    EdtEnlace->setPlaceholderText(texts_.text(QStringLiteral("FrmVellora_EdtEnlace_TextHint")));
    Label2->setText(texts_.text(QStringLiteral("FrmVellora_Label2_Caption")));
    Image1->setToolTip(texts_.text(QStringLiteral("FrmVellora_Image1_Hint")));
    BtnOcultar->setToolTip(texts_.text(QStringLiteral("BtnOcultar_Hint")));
    BtnOcultar2->setToolTip(texts_.text(QStringLiteral("BtnOcultar_Hint")));
    BtnHistorial->setToolTip(texts_.text(QStringLiteral("FrmVellora_BtnHistorialShow_Hint")));

    const QString vlhist = QStringLiteral("(*.vlhist)|*.vlhist");
    preparedTexts_.clear();
    preparedTexts_.insert(QStringLiteral("FrmVellora_SaveDialog1_Filter"),
                          texts_.format(QStringLiteral("FrmVellora_SaveDialog1_Filter"), {ProductInfo::kName, vlhist}));
    preparedTexts_.insert(QStringLiteral("FrmVellora_OpenDialog1_Filter"),
                          texts_.format(QStringLiteral("FrmVellora_OpenDialog1_Filter"), {ProductInfo::kName, vlhist}));
    preparedTexts_.insert(QStringLiteral("MessageBox_ContentNotSupported_Text"),
                          texts_.format(QStringLiteral("MessageBox_ContentNotSupported_Text"),
                                        {ProductInfo::kName, QStringLiteral("\n\n"), QStringLiteral("\n"), QStringLiteral("\n")}));
    preparedTexts_.insert(QStringLiteral("FrmAbout_Caption"), texts_.format(QStringLiteral("FrmAbout_Caption"), {ProductInfo::kName}));
    preparedTexts_.insert(QStringLiteral("FrmAbout_Label2_Caption"),
                          texts_.format(QStringLiteral("FrmAbout_Label2_Caption"), {ProductInfo::kVersion}));
    for (const char *spaced : {"Str_Descargando", "Str_DescargandoParteVideoPasoPal", "Str_DescargandoParteAudioPasoPal1",
                               "Str_DescargandoParteAudioPasoPal2"})
        preparedTexts_.insert(key(spaced), texts_.format(key(spaced), {QStringLiteral(" ")}));

    const QString moreCaption = texts_.text(QStringLiteral("FrmVellora_MnuTraducirAMasIdiomas_Caption"));
    for (QAction *item : MnuIdioma->actions()) {
        if (item->data().toInt() == 1 && item->text() == moreLanguagesCaption_) {
            item->setText(moreCaption);
            moreLanguagesCaption_ = moreCaption;
            break;
        }
    }
    PopItemSalir->setText(MnuSalir->text());

    if (environment_.os.isWindows7Family()) {
        int number = 0;
        for (QAction *item : MnuPrereqs->actions()) {
            if (item->isVisible() && !item->isSeparator())
                item->setText(QStringLiteral("%1. ").arg(++number) + item->text());
        }
    } else {
        MnuPrereqs->menuAction()->setText(texts_.text(QStringLiteral("FrmVellora_MnuPrereqs2_Caption")));
    }
}
