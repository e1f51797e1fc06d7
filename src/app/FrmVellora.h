/*
 * Declares the application's main window, which holds every control, menu, timer and tray item as
 * a public pointer field so that other code can reach them by name, next to a handful of start-up
 * flags and folders that other code reads and writes. Every pointer starts as nullptr and the
 * flags start false, so nothing may be used before it has been assigned. The window keeps its own
 * copy of the environment it was built with and exposes it read-only.
 */
#pragma once

#include "app/AppEnvironment.h"

#include <QMainWindow>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QTreeWidget;

// The main window: the link box and its tool bar, the white area with the start hint, the busy
// panel and the video panel, the message strip, the history drop-down, the menus and the tray
// icon.
class TFrmVellora : public QMainWindow {
    Q_OBJECT
public:
    // The environment is held by value in environment_, so the caller's object need not outlive
    // the window.
    explicit TFrmVellora(const AppEnvironment &environment, QWidget *parent = nullptr);
    ~TFrmVellora() override;

    static constexpr int kClientWidth = 511;
    static constexpr int kClientHeight = 251;

    // The reference points into the window itself and is valid only while the window exists.
    const AppEnvironment &environment() const { return environment_; }

    // Another start asked this instance to come forward.
    void bringForward();

    // Start-up values that the download window and the activation reactions own.
    bool firstActivation = false;
    // Starts at (-1, -1), a value distinct from a default QPoint's (0, 0), so a position that was
    // never set can be told apart from the screen's corner.
    QPoint lastDownloadWindowPosition{-1, -1};
    bool downloadWindowOpen = false;
    bool downloadRunning = false;
    bool taskbarProgressAvailable = false;
    // Both dialog folders start empty until a value is stored in them.
    QString openDialogFolder;
    QString saveDialogFolder;

    // Controls, named as the rest of the application refers to them.
    QWidget *Client = nullptr;
    QFrame *CoolBar1 = nullptr;
    QWidget *ToolBar1 = nullptr;
    QToolButton *BtnHistorial = nullptr;
    QLineEdit *EdtEnlace = nullptr;
    QToolButton *BtnAnalizar = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *PnlInfoInicio = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Label3 = nullptr;
    QFrame *PnlVideo = nullptr;
    QLabel *LblFondoTituloVideo = nullptr;
    QLabel *LblTituloVideo = nullptr;
    QLabel *ImgBtnYTInfo = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QLabel *ImgThumbVideo = nullptr;
    QTreeWidget *LstFormatos = nullptr;
    QFrame *PnlMsgs = nullptr;
    QLabel *ImgMsg1 = nullptr;
    QLabel *ImgMsg2 = nullptr;
    QLabel *LblMensaje = nullptr;
    QToolButton *BtnOcultar2 = nullptr;
    QFrame *PnlHistorial = nullptr;
    QListWidget *LstHistorial = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QToolButton *BtnOcultar = nullptr;
    // Four timers, all null until created, like the controls above them.
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *BusyAnimation = nullptr;

    QMenu *MnuArchivo = nullptr;
    QAction *MnuDestFolder = nullptr;
    QMenu *MnuHistorial = nullptr;
    QAction *MnuLimpiarHistorial = nullptr;
    QAction *MnuRespaldarHistorial = nullptr;
    QAction *MnuImportarHistorial = nullptr;
    QAction *MnuSalir = nullptr;
    QMenu *MnuOpciones = nullptr;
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
    QAction *MnuCerts = nullptr;
    QAction *MnuContentNotSupported = nullptr;
    QAction *MnuFacebookWeb = nullptr;
    QAction *MnuSitioOficial = nullptr;
    QAction *MnuCheckUpdates = nullptr;
    QAction *MnuAcercaDe = nullptr;

    // The tray icon and its pop-up menu are separate from the window's menus and are null until
    // assigned.
    QSystemTrayIcon *CoolTrayIcon1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *PopItemMostrarAplicacion = nullptr;
    QAction *PopItemSalir = nullptr;

private:
    void createControls();
    void createMenus();
    void createTrayIcon();
    void FormCreate();
    void FormDestroy();

    // The window's own copy of the environment, returned by environment().
    AppEnvironment environment_;
    int busyFrame_ = 0;
};
