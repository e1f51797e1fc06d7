#pragma once

#include "settings/MainWindowSettings.h"

#include <QObject>

#include <functional>

class QCloseEvent;
class QMainWindow;
class QTimer;
struct FrmVelloraUi;

// Whether the desktop shows tray icons. Tests replace the answer; an empty function restores
// the desktop's.
bool trayIconsAvailable();
void setTrayAvailability(std::function<bool()> available);

// How the main window behaves as a window: its place and whether it remembers it, always on
// top, the tray icon and what closing does with it, activation of the application, log-off.
class MainWindowBehaviour : public QObject {
    Q_OBJECT
public:
    MainWindowBehaviour(QMainWindow *window, const FrmVelloraUi &ui, const AppFolders &folders,
                        QObject *parent = nullptr);

    // Application activation: the first one focuses the white area, later ones the link box.
    bool firstActivation = false;
    // Called when the application loses the focus.
    std::function<void()> OnDeactivated;
    // A setting could not be written.
    std::function<void(const WriteResult &failure)> OnWriteFailed;

    // Places the window as the settings say and applies the three options.
    void apply(const MainWindowSettings::Loaded &settings);
    void setTrayShown(bool shown);
    bool trayShown() const { return trayShown_; }
    void setAlwaysOnTop(bool onTop);
    void bringForward();
    // Ends the application as at log-off: the tray icon goes, the close goes through. From then
    // on the window is not brought forward again.
    void endSession();
    bool isEndingSession() const { return endingSession_; }
    // Refuses the close (minimising instead) while the tray icon stands in for the window.
    void closing(QCloseEvent *event);
    // The window moved; the position is written once the moving has settled.
    void moved();

private:
    void writePosition();
    void applicationActivation(Qt::ApplicationState state);

    QMainWindow *window_;
    const FrmVelloraUi &ui_;
    MainWindowSettings settings_;
    bool trayShown_ = false;
    bool endingSession_ = false;
    QTimer *moveSettled_ = nullptr;
};
