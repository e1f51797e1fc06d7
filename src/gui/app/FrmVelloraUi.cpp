/*
 * Builds the main window's widgets by hand, at fixed pixel positions inside a client of fixed
 * size. A tool strip holds the history button, the link box and the analyse button. Under it is a
 * white area, in which the start-hint panel and the video panel share the same space. A message
 * strip is placed just below the client's bottom edge, and a history frame is sized but not
 * placed. The timers, the menu bar and the tray menu come last. Every widget is parented to the
 * window or one of its children, so Qt deletes them with it, and the English texts here are
 * defaults that retranslateMainWindow overwrites.
 */
#include "app/FrmVelloraUi.h"

#include "platform/PlainText.h"
#include "widgets/Pictures.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Names the object and returns the same pointer, so creating, naming and storing fit in one
// expression. It works for any QObject type, including the QMenu that addMenu returns.
template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// addAction appends the new action to the menu it belongs to, so the order of these calls is the
// order of the menu entries.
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

// Without autoFillBackground the Window colour is never painted, and the frame would show its
// parent's background instead of white.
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

void FrmVelloraUi::setup(QMainWindow *window)
{
    client = named(new QWidget(window), "Client");
    // All geometry below is absolute pixels derived from these two constants; the fixed size keeps
    // the window from being resized out from under them.
    client->setFixedSize(kClientWidth, kClientHeight);
    window->setCentralWidget(client);

    toolBarFrame = named(new QFrame(client), "CoolBar1");
    // The tool strip takes the top 32 pixels, and the white area starts at y 32 to fill the rest.
    toolBarFrame->setGeometry(0, 0, kClientWidth, 32);
    toolBarFrame->setFrameShape(QFrame::StyledPanel);
    toolBar = named(new QWidget(toolBarFrame), "ToolBar1");
    // This sits 2 pixels inside the frame on each side, hence the width of kClientWidth - 4.
    toolBar->setGeometry(2, 2, kClientWidth - 4, 28);

    BtnHistorial = named(new QToolButton(toolBar), "BtnHistorial");
    BtnHistorial->setGeometry(0, 1, 26, 26);
    BtnHistorial->setIcon(Pictures::historyButton());
    BtnHistorial->setAutoRaise(true);
    EdtEnlace = named(new QLineEdit(toolBar), "EdtEnlace");
    // The link box runs from x 28 to 477, between the history button (0 to 26) and the analyse
    // button (480 to 506).
    EdtEnlace->setGeometry(28, 2, 449, 24);
    EdtEnlace->setPlaceholderText(QStringLiteral("Type or paste here a YouTube video link"));
    BtnAnalizar = named(new QToolButton(toolBar), "BtnAnalizar");
    BtnAnalizar->setGeometry(480, 1, 26, 26);
    BtnAnalizar->setIcon(Pictures::searchButton());
    BtnAnalizar->setAutoRaise(true);
    BtnAnalizar->setToolTip(QStringLiteral(
        " Left-Click: Search Videos \r\n\r\n Right-Click: Open Download Folder \r\n "));

    whiteArea = whitePanel(client, "Panel2");
    whiteArea->setGeometry(0, 32, kClientWidth, kClientHeight - 32);

    // Both this panel and PnlVideo are children of whiteArea, and PnlVideo, created later, covers
    // the whole area from 0,0. As a later sibling it stacks above this panel, so which one the
    // user sees depends on visibility set elsewhere.
    PnlInfoInicio = whitePanel(whiteArea, "PnlInfoInicio");
    PnlInfoInicio->setGeometry(56, 50, 400, 110);
    PnlInfoInicio->setFrameShape(QFrame::StyledPanel);
    demoLinkPicture = named(new QLabel(PnlInfoInicio), "Image1");
    demoLinkPicture->setGeometry(12, 31, 48, 48);
    demoLinkPicture->setPixmap(Pictures::demoLink48());
    demoLinkPicture->setCursor(Qt::PointingHandCursor);
    demoLinkPicture->setToolTip(QStringLiteral(" Click here to test a YouTube video now! \r\n "));
    startHint = named(new QLabel(PnlInfoInicio), "Label2");
    startHint->setGeometry(72, 10, 316, 90);
    startHint->setWordWrap(true);
    startHint->setText(QStringLiteral("Paste a YouTube video link in the text bar above or drag and drop the "
                                   "link from your web browser to this window."));
    // The busy picture and its status label live inside the start panel. The 150 by 150 picture
    // overlaps the hint and the demo picture, so these must be hidden or shown together.
    busyPicture = named(new QLabel(PnlInfoInicio), "Image2");
    busyPicture->setGeometry(0, 0, 150, 150);
    busyStatus = named(new QLabel(PnlInfoInicio), "Label3");
    showAsPlainText(busyStatus);
    busyStatus->setText(QStringLiteral("Searching videos..."));
    // adjustSize gives the label the width of its default text; a new status text needs its size
    // fitted again.
    busyStatus->adjustSize();
    // The timer is parented to the window, not a panel, and is not started here. At 80 ms it ticks
    // 12.5 times a second.
    busyAnimation = named(new QTimer(window), "BusyAnimation");
    busyAnimation->setInterval(80);

    PnlVideo = whitePanel(whiteArea, "PnlVideo");
    // PnlVideo reads back the white area's size, which is kClientWidth by kClientHeight - 32.
    PnlVideo->setGeometry(0, 0, whiteArea->width(), whiteArea->height());
    LblFondoTituloVideo = named(new QLabel(PnlVideo), "LblFondoTituloVideo");
    LblFondoTituloVideo->setGeometry(0, 0, PnlVideo->width(), 24);
    LblFondoTituloVideo->setAutoFillBackground(true);
    QPalette strip = LblFondoTituloVideo->palette();
    strip.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    LblFondoTituloVideo->setPalette(strip);
    LblTituloVideo = named(new QLabel(PnlVideo), "LblTituloVideo");
    // The title stops 32 pixels short of the right edge, leaving room for the 16-pixel info
    // picture at width - 22, which has a 6-pixel margin.
    LblTituloVideo->setGeometry(6, 4, PnlVideo->width() - 32, 16);
    showAsPlainText(LblTituloVideo);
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
    downloadProgressLine = named(new QProgressBar(PnlVideo), "Gauge1");
    // The 2-pixel line sits under the 24-pixel title strip. It is as wide as the 320 by 180
    // thumbnail below it and counts from 0 to 100.
    downloadProgressLine->setGeometry(0, 24, 320, 2);
    downloadProgressLine->setTextVisible(false);
    downloadProgressLine->setRange(0, 100);
    downloadProgressLine->setValue(0);
    ImgThumbVideo = named(new QLabel(PnlVideo), "ImgThumbVideo");
    ImgThumbVideo->setGeometry(0, 26, 320, 180);
    LstFormatos = named(new QTreeWidget(PnlVideo), "LstFormatos");
    // The format list starts at x 322, which is the 320-pixel thumbnail plus a 2-pixel gap, and
    // fills the rest of the panel to the right and down from y 26.
    LstFormatos->setGeometry(322, 26, PnlVideo->width() - 322, PnlVideo->height() - 26);
    LstFormatos->setHeaderHidden(true);
    LstFormatos->setRootIsDecorated(false);
    LstFormatos->setIconSize(QSize(16, 22));
    LstFormatos->setFrameShape(QFrame::NoFrame);
    LstFormatos->setColumnWidth(0, 147);
    LstFormatos->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstFormatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstFormatos->viewport()->setCursor(Qt::PointingHandCursor);

    PnlMsgs = whitePanel(client, "PnlMsgs");
    // At y = kClientHeight the strip starts one row below the client's visible area, so it is out
    // of sight until something moves it up by up to its 25-pixel height.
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
    showAsPlainText(LblMensaje);
    // No geometry is set here; the label stays hidden until a message with details needs it.
    LblDetalles = named(new QLabel(PnlMsgs), "LblDetalles");
    LblDetalles->setTextFormat(Qt::RichText); // a link of our own; its text is escaped
    LblDetalles->hide();
    BtnOcultar2 = named(new QToolButton(PnlMsgs), "BtnOcultar2");
    BtnOcultar2->setText(QStringLiteral("x"));
    BtnOcultar2->setAutoRaise(true);
    BtnOcultar2->setToolTip(QStringLiteral("Hide"));
    BtnOcultar2->setGeometry(0, 5, 17, 17);

    // The history frame is only sized, to the link box's width of 449 by 196, and is given no
    // position here. It is created after the white area and the message strip, so it stacks above
    // them when shown.
    PnlHistorial = named(new QFrame(client), "PnlHistorial");
    PnlHistorial->setFrameShape(QFrame::Box);
    PnlHistorial->setAutoFillBackground(true);
    PnlHistorial->resize(EdtEnlace->width(), 196);
    LstHistorial = named(new QListWidget(PnlHistorial), "LstHistorial");
    // The frame keeps a 1-pixel border all round. The list takes y 1 to 173 and the bar below
    // takes 173 to 195: 196 - 23 = 173, plus its 22-pixel height.
    LstHistorial->setGeometry(1, 1, PnlHistorial->width() - 2, PnlHistorial->height() - 24);
    LstHistorial->setFrameShape(QFrame::NoFrame);
    LstHistorial->setIconSize(QSize(80, 45));
    LstHistorial->viewport()->setCursor(Qt::PointingHandCursor);
    historyBar = named(new QFrame(PnlHistorial), "Panel1");
    historyBar->setGeometry(1, PnlHistorial->height() - 23, PnlHistorial->width() - 2, 22);
    historyCount = named(new QLabel(historyBar), "Label1");
    // The count label leaves 40 pixels at the right for BtnOcultar, which is sized 17 by 17 here
    // but not placed.
    historyCount->setGeometry(6, 3, historyBar->width() - 40, 16);
    BtnOcultar = named(new QToolButton(historyBar), "BtnOcultar");
    BtnOcultar->setText(QStringLiteral("x"));
    BtnOcultar->setAutoRaise(true);
    BtnOcultar->setToolTip(QStringLiteral("Hide"));
    BtnOcultar->resize(17, 17);

    slideInTimer = named(new QTimer(window), "Timer1");
    // None of the three timers is started here. The slide timers tick every 10 ms, and the display
    // timer waits 4000 ms.
    slideInTimer->setInterval(10);
    displayTimer = named(new QTimer(window), "Timer2");
    displayTimer->setInterval(4000);
    slideOutTimer = named(new QTimer(window), "Timer3");
    slideOutTimer->setInterval(10);
    QMenuBar *bar = window->menuBar();

    MnuArchivo = named(bar->addMenu(QStringLiteral("File")), "MnuArchivo");
    MnuSalir = namedAction(MnuArchivo, "MnuSalir", QStringLiteral("Exit"));
    MnuSalir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

    MnuOpciones = named(bar->addMenu(QStringLiteral("Options")), "MnuOpciones");
    MnuDestFolder = namedAction(MnuOpciones, "MnuDestFolder", QStringLiteral("Change Download Folder..."));
    MnuDestFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    MnuDownloadOptions = namedAction(MnuOpciones, "MnuDownloadOptions", QStringLiteral("Download options..."));
    MnuHistorial = named(MnuOpciones->addMenu(QStringLiteral("History Manager")), "MnuHistorial");
    MnuLimpiarHistorial = namedAction(MnuHistorial, "MnuLimpiarHistorial", QStringLiteral("Clean..."));
    MnuRespaldarHistorial = namedAction(MnuHistorial, "MnuRespaldarHistorial", QStringLiteral("Backup..."));
    MnuImportarHistorial = namedAction(MnuHistorial, "MnuImportarHistorial", QStringLiteral("Import..."));
    MnuTools = namedAction(MnuOpciones, "MnuTools", QStringLiteral("Extractor and tools..."));
    MnuOpciones->addSeparator();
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
    // Each separator follows one of the first five entries; the last four entries follow one
    // another directly, with no separators between them.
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
    MnuReproductor = namedAction(MnuPrereqs, "MnuReproductor", QStringLiteral("Download and Install VLC Media Player"));
    MnuCerts = namedAction(MnuPrereqs, "MnuCerts", QStringLiteral("Download and Install Root Certificates Update"));
    MnuContentNotSupported = namedAction(MnuAyuda, "MnuContentNotSupported",
                                         QStringLiteral("Not Supported Content Information"));
    MnuAyuda->addSeparator();
    MnuFacebookWeb = namedAction(MnuAyuda, "MnuFacebookWeb", QStringLiteral("Visit Fanpage"));
    MnuSitioOficial = namedAction(MnuAyuda, "MnuSitioOficial", QStringLiteral("Visit Website"));
    MnuAyuda->addSeparator();
    MnuCheckUpdates = namedAction(MnuAyuda, "MnuCheckUpdates", QStringLiteral("Check for Updates..."));
    MnuAcercaDe = namedAction(MnuAyuda, "MnuAcercaDe", QStringLiteral("About..."));
    // ApplicationShortcut lets F1 fire while any window of the application has focus, not only the
    // main window.
    MnuAcercaDe->setShortcut(QKeySequence(Qt::Key_F1));
    MnuAcercaDe->setShortcutContext(Qt::ApplicationShortcut);
    trayMenu = named(new QMenu(window), "PopupMenu2");
    PopItemMostrarAplicacion = namedAction(trayMenu, "PopItemMostrarAplicacion", QStringLiteral("Show"));
    trayMenu->addSeparator();
    PopItemSalir = namedAction(trayMenu, "PopItemSalir", QStringLiteral("Exit"));
    // The tray icon gets its context menu here but is not shown; the menu is parented to the
    // window, which keeps it alive for the icon.
    trayIcon = named(new QSystemTrayIcon(Pictures::applicationIcon(), window), "CoolTrayIcon1");
    trayIcon->setContextMenu(trayMenu);
}
