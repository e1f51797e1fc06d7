#pragma once

#include "app/AppEnvironment.h"
#include "formats/FormatCatalogue.h"
#include "settings/LanguageFiles.h"
#include "sources/LinkRecognition.h"

#include <QMainWindow>

#include <functional>
#include <optional>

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
class QActionGroup;
class QMimeData;

// What the direct download of a second-site page is started with.
struct DirectDownloadJob {
    QString fileName;
    QString downloadFolder; // with its final separator
    QString mediaUrl;
    QString videoId;
    QString title;
    QString sourceTag;
};

// One row of the history drop-down.
struct HistoryEntryView {
    QString caption;
    QString videoId;
    QString storedTitle;
};

// How a link reaches the analysis: typed into the box, or an id picked from the history.
enum class LinkInput { Typed, FromHistory };

// The main window: the link box and its tool bar, the white area with the start hint, the busy
// panel and the video panel, the message strip, the history drop-down, the menus and the tray
// icon.
class TFrmVellora : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmVellora(const AppEnvironment &environment, QWidget *parent = nullptr);
    ~TFrmVellora() override;

    static constexpr int kClientWidth = 511;
    static constexpr int kClientHeight = 251;

    const AppEnvironment &environment() const { return environment_; }

    // Another start asked this instance to come forward.
    void bringForward();
    // A link from outside the window (the command line) is taken as a drop of it: refused
    // silently while an analysis runs or when it is no video link.
    void analyseLinkFromOutside(const QString &link);

    // Link intake and analysis.
    void analyseLink(const QString &text, LinkInput mode);
    void runAnalysis(const VideoRef &ref);
    void clearVideoPanel();

    // The message strip: kind 1 information, anything else a warning.
    void showMessage(const QString &text, int kind);
    void OcultarPnlMsgs();

    // Settings and language.
    void loadSettings();
    void buildLanguageMenu();
    void applyLanguage(const QString &displayName);
    // A stored text, with the load-time templates already filled in.
    QString text(const QString &key) const;

    // History drop-down.
    void fillFromSearch(const QString &searchText);
    void LlenarLstHistorialTodos();
    void hideHistoryDropDown();

    void openDownloadFolder();
    // Ends the application as at log-off: the tray icon goes, the close goes through.
    void endSession();

    static inline const QString kDemoVideoId = QStringLiteral("TwAjWaBFosg");

    bool analysisBusy = false;
    QString currentVideoId;
    QString downloadFolder;
    QList<FormatEntry> variantRows;

    // The parts of the second-site branch that come from elsewhere; empty ones find nothing.
    std::function<QString(const QString &pageId)> SecondSiteTitle;
    std::function<QString(const QString &pageId)> SecondSiteMediaUrl;
    std::function<void(const DirectDownloadJob &job)> StartDirectDownload;

    // Start-up values that the download window and the activation reactions own.
    bool firstActivation = false;
    QPoint lastDownloadWindowPosition{-1, -1};
    bool downloadWindowOpen = false;
    bool downloadRunning = false;
    bool taskbarProgressAvailable = false;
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

    QSystemTrayIcon *CoolTrayIcon1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *PopItemMostrarAplicacion = nullptr;
    QAction *PopItemSalir = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createTrayIcon();
    void connectReactions();
    void FormCreate();
    void FormDestroy();

    void setAnalysisControlsEnabled(bool enabled);
    void showBusyPanel(const QString &status);
    void completeVideoPanel(const QString &title, const QString &duration, const QString &views, const QString &date);
    void finishAnalysis(const VideoRef &ref, bool success);
    void analyseSecondSite(const QString &pageId, bool &success);
    void linkBoxKey(QKeyEvent *event, bool &handled);
    void historyPicked();
    void addHistoryRows(const QList<HistoryEntryView> &rows);
    void slideIn();
    void slideOut();
    void writeWindowPosition();
    void setTrayShown(bool shown);
    void applicationActivation(Qt::ApplicationState state);
    void languageItemClicked(QAction *item);
    std::optional<QString> droppedLink(const QMimeData *data) const;

    AppEnvironment environment_;
    int busyFrame_ = 0;
    bool trayShown_ = false;
    bool endingSession_ = false;
    LanguageTexts texts_;
    QHash<QString, QString> preparedTexts_;
    QActionGroup *languageGroup_ = nullptr;
    QString moreLanguagesCaption_ = QStringLiteral("MnuTraducirAMasIdiomas");
    QTimer *moveSettled_ = nullptr;
};
