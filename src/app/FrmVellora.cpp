/*
 * Builds the program's main window in code. The constructor runs createControls, createMenus and
 * createTrayIcon first, and FormCreate last, because FormCreate reads, moves, hides and relabels
 * widgets and actions made by all three. Controls sit at fixed pixel positions inside Client, and
 * later positions are derived from earlier widgets' geometry. The status fields that FormCreate
 * resets start the window in its idle state. The destructor's FormDestroy removes the cache folder
 * and leftover temporary folders named by environment_.folders.
 */
#include "app/FrmVellora.h"

#include "app/FolderTree.h"
#include "app/Pictures.h"
#include "app/ProductInfo.h"
#include "help/PrereqMenu.h"

#include <QAction>
#include <QApplication>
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

// Sets the object name and returns the same pointer, so creating, naming and storing a widget fit
// in one expression; the template keeps the caller's widget type.
template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The menu creates the action and is its parent; the object name matches the field that stores it.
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

// autoFillBackground is needed for the palette's Window colour to be painted; without it the panel
// shows its parent's background.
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

// FormCreate has to follow the three create calls, since it touches widgets from each of them.
TFrmVellora::TFrmVellora(const AppEnvironment &environment, QWidget *parent)
    : QMainWindow(parent), environment_(environment)
{
    setObjectName(QStringLiteral("FrmVellora"));
    setWindowIcon(Pictures::applicationIcon());
    createControls();
    createMenus();
    createTrayIcon();
    FormCreate();
}

TFrmVellora::~TFrmVellora()
{
    FormDestroy();
}

// Client has a fixed size of kClientWidth x kClientHeight. Panel2 starts at y = 32 under the
// 32-pixel CoolBar1 and takes the remaining kClientHeight - 32. Several widgets made here are
// hidden again in FormCreate.
void TFrmVellora::createControls()
{
    Client = named(new QWidget(this), "Client");
    Client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(Client);

    CoolBar1 = named(new QFrame(Client), "CoolBar1");
    CoolBar1->setGeometry(0, 0, kClientWidth, 32);
    CoolBar1->setFrameShape(QFrame::StyledPanel);
    ToolBar1 = named(new QWidget(CoolBar1), "ToolBar1");
    // Inset by 2 pixels on every side of CoolBar1, so the width is kClientWidth - 4 and the height
    // is 28.
    ToolBar1->setGeometry(2, 2, kClientWidth - 4, 28);

    BtnHistorial = named(new QToolButton(ToolBar1), "BtnHistorial");
    BtnHistorial->setGeometry(0, 1, 26, 26);
    BtnHistorial->setIcon(Pictures::historyButton());
    BtnHistorial->setAutoRaise(true);
    EdtEnlace = named(new QLineEdit(ToolBar1), "EdtEnlace");
    // Spans x = 28 to 477, between the history button (0 to 26) and BtnAnalizar at 480.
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
    // Image2 and Label3 share the start panel with Image1 and Label2; FormCreate hides both.
    Image2 = named(new QLabel(PnlInfoInicio), "Image2");
    Image2->setGeometry(0, 0, 150, 150);
    Label3 = named(new QLabel(PnlInfoInicio), "Label3");
    Label3->setText(QStringLiteral("Searching videos..."));
    Label3->adjustSize();
    // Not started here. Each 80 ms tick advances busyFrame_ modulo kBusyFrameCount, so with a
    // count of 8, frame 7 wraps to 0. The frame is drawn at Image2's width of 150.
    BusyAnimation = named(new QTimer(this), "BusyAnimation");
    BusyAnimation->setInterval(80);
    connect(BusyAnimation, &QTimer::timeout, this, [this] {
        busyFrame_ = (busyFrame_ + 1) % Pictures::kBusyFrameCount;
        Image2->setPixmap(Pictures::busyFrame(busyFrame_, Image2->width()));
    });

    PnlVideo = whitePanel(Panel2, "PnlVideo");
    // Covers the whole of Panel2 over the start panel; FormCreate hides it.
    PnlVideo->setGeometry(0, 0, Panel2->width(), Panel2->height());
    LblFondoTituloVideo = named(new QLabel(PnlVideo), "LblFondoTituloVideo");
    LblFondoTituloVideo->setGeometry(0, 0, PnlVideo->width(), 24);
    LblFondoTituloVideo->setAutoFillBackground(true);
    QPalette strip = LblFondoTituloVideo->palette();
    strip.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    LblFondoTituloVideo->setPalette(strip);
    LblTituloVideo = named(new QLabel(PnlVideo), "LblTituloVideo");
    // Ends 32 pixels short of the right edge, which leaves room for the 16-pixel info button
    // placed at width - 22.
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
    // A 2-pixel strip under the 24-pixel title band, above the 320 x 180 thumbnail that starts at
    // y = 26.
    Gauge1->setGeometry(0, 24, 320, 2);
    Gauge1->setTextVisible(false);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    ImgThumbVideo = named(new QLabel(PnlVideo), "ImgThumbVideo");
    ImgThumbVideo->setGeometry(0, 26, 320, 180);
    LstFormatos = named(new QTreeWidget(PnlVideo), "LstFormatos");
    // Fills the area right of the thumbnail from x = 322, a 2-pixel gap after its 320-pixel width,
    // down to the panel's bottom.
    LstFormatos->setGeometry(322, 26, PnlVideo->width() - 322, PnlVideo->height() - 26);
    LstFormatos->setHeaderHidden(true);
    LstFormatos->setRootIsDecorated(false);
    LstFormatos->setIconSize(QSize(16, 16));
    LstFormatos->setFrameShape(QFrame::NoFrame);

    PnlMsgs = whitePanel(Client, "PnlMsgs");
    // y = kClientHeight puts the panel just below the visible Client area.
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
    // Its width is recomputed in FormCreate once BtnOcultar2 has been moved to the right edge.
    LblMensaje->setGeometry(37, 5, 300, 18);
    BtnOcultar2 = named(new QToolButton(PnlMsgs), "BtnOcultar2");
    BtnOcultar2->setText(QStringLiteral("x"));
    BtnOcultar2->setAutoRaise(true);
    BtnOcultar2->setToolTip(QStringLiteral("Hide"));
    // x = 0 is temporary; FormCreate moves the button 10 pixels in from the panel's right edge.
    BtnOcultar2->setGeometry(0, 5, 17, 17);

    PnlHistorial = named(new QFrame(Client), "PnlHistorial");
    PnlHistorial->setFrameShape(QFrame::Box);
    PnlHistorial->setAutoFillBackground(true);
    // The drop-down takes EdtEnlace's width. The list inside leaves the bottom 24 pixels for
    // Panel1 (22 high) and the box border.
    PnlHistorial->resize(EdtEnlace->width(), 196);
    LstHistorial = named(new QListWidget(PnlHistorial), "LstHistorial");
    LstHistorial->setGeometry(1, 1, PnlHistorial->width() - 2, PnlHistorial->height() - 24);
    LstHistorial->setFrameShape(QFrame::NoFrame);
    Panel1 = named(new QFrame(PnlHistorial), "Panel1");
    Panel1->setGeometry(1, PnlHistorial->height() - 23, PnlHistorial->width() - 2, 22);
    Label1 = named(new QLabel(Panel1), "Label1");
    Label1->setGeometry(6, 3, Panel1->width() - 40, 16);
    BtnOcultar = named(new QToolButton(Panel1), "BtnOcultar");
    BtnOcultar->setText(QStringLiteral("x"));
    BtnOcultar->setAutoRaise(true);
    BtnOcultar->setToolTip(QStringLiteral("Hide"));
    // Only sized here; FormCreate positions it, because that depends on Panel1's final size.
    BtnOcultar->resize(17, 17);

    // The three timers only receive intervals here; nothing in this file starts them.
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
    // Left empty here.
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
    // With application scope, F1 works from any window of the application, not only this one.
    MnuAcercaDe->setShortcutContext(Qt::ApplicationShortcut);
}

// The tray icon is created with its context menu but is not made visible here.
void TFrmVellora::createTrayIcon()
{
    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    PopItemMostrarAplicacion = namedAction(PopupMenu2, "PopItemMostrarAplicacion", QStringLiteral("Show"));
    PopupMenu2->addSeparator();
    PopItemSalir = namedAction(PopupMenu2, "PopItemSalir", QStringLiteral("Exit"));
    CoolTrayIcon1 = named(new QSystemTrayIcon(Pictures::applicationIcon(), this), "CoolTrayIcon1");
    CoolTrayIcon1->setContextMenu(PopupMenu2);
}

// Puts the window into its start state: start panel showing, video, busy, message and history
// panels hidden.
void TFrmVellora::FormCreate()
{
    firstActivation = true;

    PnlMsgs->hide();
    PnlHistorial->hide();
    MnuDestFolder->setEnabled(true);
    // Keeps the message panel at Client's bottom edge, outside the visible area.
    PnlMsgs->move(PnlMsgs->x(), Client->height());

    PnlHistorial->resize(EdtEnlace->width(), PnlHistorial->height());
    // x = 0 (CoolBar1) + 2 (ToolBar1) + 28 (EdtEnlace) = 30 and y = 2 + 2 + 24 - 1 = 27, so the
    // drop-down lines up under the link box and overlaps its bottom pixel by one.
    PnlHistorial->move(CoolBar1->x() + ToolBar1->x() + EdtEnlace->x(),
                       ToolBar1->y() + EdtEnlace->y() + EdtEnlace->height() - 1);
    // Right-aligned with a 5-pixel margin and centred vertically: (22 - 17) / 2 = 2 by integer
    // division.
    BtnOcultar->move(Panel1->width() - BtnOcultar->width() - 5, (Panel1->height() - BtnOcultar->height()) / 2);

    PnlVideo->hide();
    Image2->hide();
    Label3->hide();
    PnlInfoInicio->setFrameShape(QFrame::NoFrame);
    Gauge1->show();

    // prereqVisibility decides each entry from environment_.os. Hidden entries leave neighbouring
    // separators, which the collapsible setting folds into one.
    const PrereqVisibility shown = prereqVisibility(environment_.os);
    MnuW7SP1->setVisible(shown.servicePack);
    MnuKB3126587->setVisible(shown.kb3126587);
    MnuW7DLL->setVisible(shown.corePathDll);
    MnuKB2999226->setVisible(shown.kb2999226);
    MnuFirefox->setVisible(shown.firefox);
    MnuChrome->setVisible(shown.chrome);
    MnuCerts->setVisible(shown.certificates);
    MnuKLite->setVisible(shown.codecPack);

    setWindowTitle(ProductInfo::kCaption);
    QApplication::setApplicationDisplayName(ProductInfo::kCaption);
    CoolTrayIcon1->setToolTip(ProductInfo::kCaption);

    // A fixed-size frame with title, system menu, minimise and close buttons; no maximise hint is
    // set.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // SetFixedSize makes the main window's layout pin the window to its size hint, which follows
    // Client's fixed size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The button goes 10 pixels from the right and the label stretches to 4 pixels before it. With
    // a width W, the button sits at W - 27 and the label is W - 27 - 4 - 37 = W - 68 wide.
    PnlMsgs->setGeometry(0, Client->height(), Client->width(), PnlMsgs->height());
    BtnOcultar2->move(PnlMsgs->width() - BtnOcultar2->width() - 10, BtnOcultar2->y());
    LblMensaje->resize(BtnOcultar2->x() - 4 - LblMensaje->x(), LblMensaje->height());

    // (-1, -1) stands for no remembered position.
    lastDownloadWindowPosition = QPoint(-1, -1);
    downloadWindowOpen = false;
    downloadRunning = false;

    openDialogFolder = environment_.folders.documentsFolder;
    saveDialogFolder = environment_.folders.documentsFolder;

    // No taskbar on our desktops carries a progress display.
    taskbarProgressAvailable = false;

    // When environment_.os reports major 6 and minor 1, the start panel moves 5 pixels right, from
    // x = 56 to 61.
    if (environment_.os.major == 6 && environment_.os.minor == 1)
        PnlInfoInicio->move(61, PnlInfoInicio->y());
}

// Runs from the destructor, so it cleans up whenever the window object is destroyed.
void TFrmVellora::FormDestroy()
{
    const AppFolders &folders = environment_.folders;
    deleteFolderTree(folders.cacheFolder);
    removeLeftoverMeiFolders(folders.temporaryFolder);
}

// Clears only the minimised bit and keeps the rest. For example, Minimized|Maximized becomes
// Maximized|Active. show, raise and activateWindow then bring the window forward.
void TFrmVellora::bringForward()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}
