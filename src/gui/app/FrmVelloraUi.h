/*
 * Holds pointers to the main window's widgets, menus, timers and tray icon. Each pointer is null
 * until setup builds the control. The other main-window classes take this struct by reference and
 * both read and drive the controls through it. MessageStrip animates PnlMsgs with the three strip
 * timers, and MainWindowBehaviour handles the window options, the tray items and the exit item.
 * HelpMenu connects the Help items, and the download and queue helpers switch menus and the
 * progress line on and off.
 */
#pragma once

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QProgressBar;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

// The main window's controls. Those the rest of the application names keep their names (and
// carry them as objectName); the others are named after their role here and keep their
// original names as objectName.
struct FrmVelloraUi {
    // The client area's size in pixels.
    static constexpr int kClientWidth = 511;
    static constexpr int kClientHeight = 251;

    // Builds every control into the window, at its design place, with its English text.
    void setup(QMainWindow *window);

    QWidget *client = nullptr;
    QFrame *toolBarFrame = nullptr;
    QWidget *toolBar = nullptr;
    QToolButton *BtnHistorial = nullptr;
    // The link box. While it is disabled, the message strip does not hide by itself and activation
    // does not focus it.
    QLineEdit *EdtEnlace = nullptr;
    QToolButton *BtnAnalizar = nullptr;
    // Takes the focus on the first activation and is the parent of the queue's status line.
    QFrame *whiteArea = nullptr;
    QFrame *PnlInfoInicio = nullptr;
    QLabel *demoLinkPicture = nullptr;
    QLabel *startHint = nullptr;
    QLabel *busyPicture = nullptr;
    QLabel *busyStatus = nullptr;
    QTimer *busyAnimation = nullptr;
    // The frame that shows an analysed video; LstFormatos is the list that VariantListActions
    // drives.
    QFrame *PnlVideo = nullptr;
    QLabel *LblFondoTituloVideo = nullptr;
    QLabel *LblTituloVideo = nullptr;
    QLabel *ImgBtnYTInfo = nullptr;
    // Download progress only reaches it while it is visible.
    QProgressBar *downloadProgressLine = nullptr;
    QLabel *ImgThumbVideo = nullptr;
    QTreeWidget *LstFormatos = nullptr;
    // Slides up from below the client area's bottom edge and back down, moving one pixel per timer
    // tick.
    QFrame *PnlMsgs = nullptr;
    QLabel *ImgMsg1 = nullptr;
    QLabel *ImgMsg2 = nullptr;
    QLabel *LblMensaje = nullptr;
    QLabel *LblDetalles = nullptr; // "Details": opens a message too long for the strip
    QToolButton *BtnOcultar2 = nullptr;
    QFrame *PnlHistorial = nullptr;
    QListWidget *LstHistorial = nullptr;
    QFrame *historyBar = nullptr;
    QLabel *historyCount = nullptr;
    QToolButton *BtnOcultar = nullptr;
    // slideInTimer moves the strip up, displayTimer ends its stay, and slideOutTimer moves it down
    // again.
    QTimer *slideInTimer = nullptr;
    QTimer *displayTimer = nullptr;
    QTimer *slideOutTimer = nullptr;

    QMenu *MnuArchivo = nullptr;
    QAction *MnuSalir = nullptr;
    QMenu *MnuOpciones = nullptr;
    // Disabled, together with the History and language menus, while a download job runs.
    QAction *MnuDestFolder = nullptr;
    QAction *MnuDownloadOptions = nullptr;
    QMenu *MnuHistorial = nullptr;
    QAction *MnuLimpiarHistorial = nullptr;
    QAction *MnuRespaldarHistorial = nullptr;
    QAction *MnuImportarHistorial = nullptr;
    QAction *MnuTools = nullptr;
    // Checkable items whose states MainWindowBehaviour writes to the settings.
    QAction *MnuSiempreVisible = nullptr;
    QAction *MnuRecordarPosicionVentana = nullptr;
    QAction *MnuMinimizar = nullptr;
    QMenu *MnuIdioma = nullptr;
    QMenu *MnuAyuda = nullptr;
    QMenu *MnuPrereqs = nullptr;
    QAction *MnuFirefox = nullptr;
    QAction *MnuW7SP1 = nullptr;
    QAction *MnuKB2999226 = nullptr;
    QAction *MnuKB3126587 = nullptr;
    QAction *MnuW7DLL = nullptr;
    QAction *MnuKLite = nullptr;
    QAction *MnuChrome = nullptr;
    QAction *MnuReproductor = nullptr;
    QAction *MnuCerts = nullptr;
    QAction *MnuContentNotSupported = nullptr;
    QAction *MnuFacebookWeb = nullptr;
    QAction *MnuSitioOficial = nullptr;
    QAction *MnuCheckUpdates = nullptr;
    QAction *MnuAcercaDe = nullptr;

    // Visible only while minimising instead of exiting is switched on.
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayMenu = nullptr;
    QAction *PopItemMostrarAplicacion = nullptr;
    // Relays to MnuSalir, so both exits take the same path.
    QAction *PopItemSalir = nullptr;
};
