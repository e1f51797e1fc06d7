#pragma once

#include "app/AppEnvironment.h"
#include "app/Analysis.h"
#include "app/FrmVelloraUi.h"
#include "settings/StoredTexts.h"
#include "app/WriteWarnings.h"
#include "formats/FormatCatalogue.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class HelpMenu;
class FailureDiagnoser;
class HistoryDropDown;
class LanguageMenu;
class MainWindowBehaviour;
class MessageStrip;
class ToolsHealth;
class QKeyEvent;

// How a link reaches the analysis: typed into the box, or an id picked from the history.
enum class LinkInput { Typed, FromHistory };

// The main window: the link box and its tool bar, the white area with the start hint, the busy
// panel and the video panel, the message strip, the history drop-down, the menus and the tray
// icon. It wires the controls to the pieces that do the work: the analysis, the message strip,
// the history drop-down, the window behaviour, the settings and the language texts.
class TFrmVellora : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmVellora(const AppEnvironment &environment, QWidget *parent = nullptr);
    ~TFrmVellora() override;

    static constexpr int kClientWidth = FrmVelloraUi::kClientWidth;
    static constexpr int kClientHeight = FrmVelloraUi::kClientHeight;

    const AppEnvironment &environment() const { return environment_; }
    const FrmVelloraUi &ui() const { return ui_; }
    Analysis &analysis() { return *analysis_; }
    MessageStrip &messageStrip() { return *messages_; }
    HistoryDropDown &historyDropDown() { return *history_; }
    MainWindowBehaviour &behaviour() { return *behaviour_; }
    HelpMenu &helpMenu() { return *helpMenu_; }
    ToolsHealth &toolsHealth() { return *tools_; }

    // Another start asked this instance to come forward.
    void bringForward();

    // Link intake and analysis.
    void analyseLink(const QString &text, LinkInput mode);
    // A link from outside (a drop, the command line of another start): refused silently while
    // an analysis runs or when it is no link of either site.
    void analyseLinkFromOutside(const QString &link);
    void runAnalysis(const VideoRef &ref);
    void clearVideoPanel();

    // The message strip: kind 1 information, anything else a warning.
    void showMessage(const QString &text, int kind);
    // A file could not be written: the message strip warns, once per file in this run.
    void warnWriteFailure(const WriteResult &failure);
    void OcultarPnlMsgs();

    void applyLanguage(const QString &displayName);
    const StoredTexts &texts() const { return texts_; }
    // A stored text, with the load-time templates already filled in.
    QString text(const QString &key) const { return texts_.text(key); }

    void openDownloadFolder();
    // Ends the application as at log-off: the tray icon goes, the close goes through.
    void endSession();

    bool analysisBusy = false;
    QString currentVideoId;
    QString downloadFolder;
    QList<FormatEntry> variantRows;

    // Starts the direct download of a second-site page.
    std::function<void(const DirectDownloadJob &job)> StartDirectDownload;
    // A playlist link was given (typed, pasted, dropped, on the command line or forwarded).
    std::function<void(const QString &playlistId)> OpenPlaylist;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void connectReactions();
    void FormCreate();
    void FormDestroy();
    void loadSettings();

    bool linkBoxKey(QKeyEvent *event);
    void analyseHistoryEntry(const QString &videoId);
    void showDownloadBusyBox();
    void setAnalysisControlsEnabled(bool enabled);
    void showBusyPanel(const QString &status);
    void centreBusyStatus();
    void analysisFinished(const AnalysisOutcome &outcome);
    void diagnoseFailedAnalysis(const AnalysisOutcome &outcome, const QString &headline);
    void showVariantRows(const AnalysisOutcome &outcome);
    void completeVideoPanel(const AnalysisOutcome &outcome);
    void focusLinkBoxAtEnd();

    AppEnvironment environment_;
    FrmVelloraUi ui_;
    StoredTexts texts_;
    int busyFrame_ = 0;
    std::unique_ptr<Analysis> analysis_;
    WriteWarnings writeWarnings_;
    MessageStrip *messages_ = nullptr;
    FailureDiagnoser *diagnoser_ = nullptr;
    HistoryDropDown *history_ = nullptr;
    MainWindowBehaviour *behaviour_ = nullptr;
    LanguageMenu *languageMenu_ = nullptr;
    HelpMenu *helpMenu_ = nullptr;
    ToolsHealth *tools_ = nullptr;
};
