/*
 * Manages the main window's behaviour as a window: its place, the always-on-top flag, the tray
 * icon and what closing does, application activation, and session end. Menu toggles write each
 * choice through MainWindowSettings right away, and write failures are passed on to OnWriteFailed.
 * apply puts the loaded settings into effect at startup. trayShown_ and endingSession_ together
 * decide whether closing() minimises or lets the close through. A single-shot timer delays writing
 * the position until moving stops.
 */
#include "app/MainWindowBehaviour.h"

#include "app/FrmVelloraUi.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

namespace {

// A function-local static holds the override; an empty function falls back to Qt's own answer.
std::function<bool()> &trayAvailability()
{
    static std::function<bool()> available;
    return available;
}

// The end of a move: no further move for this long.
constexpr int kMoveSettledMs = 400;

} // namespace

bool trayIconsAvailable()
{
    return trayAvailability() ? trayAvailability()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void setTrayAvailability(std::function<bool()> available)
{
    trayAvailability() = std::move(available);
}

MainWindowBehaviour::MainWindowBehaviour(QMainWindow *window, const FrmVelloraUi &ui, const AppFolders &folders,
                                         QObject *parent)
    : QObject(parent), window_(window), ui_(ui), settings_(folders)
{
    // The hook is read at each failure, so it may be assigned after construction.
    settings_.OnWriteFailed = [this](const WriteResult &failure) {
        if (OnWriteFailed)
            OnWriteFailed(failure);
    };
    connect(ui_.MnuSiempreVisible, &QAction::triggered, this, [this](bool checked) {
        setAlwaysOnTop(checked);
        window_->show();
        settings_.writeAlwaysOnTop(checked);
    });
    // When triggered fires, the item is already checked or unchecked, so writePosition stores the
    // position or clears it to match the new state.
    connect(ui_.MnuRecordarPosicionVentana, &QAction::triggered, this, [this](bool checked) {
        writePosition();
        settings_.writeRememberPosition(checked);
    });
    connect(ui_.MnuMinimizar, &QAction::triggered, this, [this](bool checked) {
        settings_.writeMinimizeInsteadOfExit(checked);
        setTrayShown(checked);
    });
    // The tray is switched off first so that closing() accepts the close instead of minimising.
    connect(ui_.MnuSalir, &QAction::triggered, this, [this] {
        setTrayShown(false);
        window_->close();
    });
    connect(ui_.PopItemSalir, &QAction::triggered, ui_.MnuSalir, &QAction::trigger);
    connect(ui_.PopItemMostrarAplicacion, &QAction::triggered, this, &MainWindowBehaviour::bringForward);
    // Only a plain click brings the window forward; other activation reasons are ignored.
    connect(ui_.trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            bringForward();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MainWindowBehaviour::applicationActivation);
    // The session manager asking for data at log-off ends the application through endSession.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindowBehaviour::endSession);

    // Each move restarts the timer, so the position is written once, 400 ms after the last move.
    moveSettled_ = new QTimer(this);
    moveSettled_->setSingleShot(true);
    moveSettled_->setInterval(kMoveSettledMs);
    connect(moveSettled_, &QTimer::timeout, this, &MainWindowBehaviour::writePosition);
}

void MainWindowBehaviour::apply(const MainWindowSettings::Loaded &settings)
{
    // A fixed size lets frameGeometry below report the final size for centring.
    window_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    window_->layout()->activate(); // the window has its final size before it is centred
    ui_.MnuRecordarPosicionVentana->setChecked(settings.rememberPosition);
    if (settings.position) {
        window_->move(*settings.position);
    } else {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize area = screen ? screen->geometry().size() : QSize();
        const QSize size = window_->frameGeometry().size();
        // For example, a 1920×1080 screen and a 527×300 frame place the window at (696, 390).
        window_->move((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
        // The centred place is stored only when remembering is on; otherwise the stored position
        // is cleared.
        settings_.writePosition(settings.rememberPosition ? std::optional(window_->pos()) : std::nullopt);
    }
    ui_.MnuSiempreVisible->setChecked(settings.alwaysOnTop);
    // Only applied when set, because the flag is off unless added.
    if (settings.alwaysOnTop)
        setAlwaysOnTop(true);
    ui_.MnuMinimizar->setChecked(settings.minimizeInsteadOfExit);
    // The tray icon's visibility follows the minimise option from startup onwards.
    setTrayShown(settings.minimizeInsteadOfExit);
}

void MainWindowBehaviour::setTrayShown(bool shown)
{
    trayShown_ = shown;
    ui_.trayIcon->setVisible(shown);
}

void MainWindowBehaviour::setAlwaysOnTop(bool onTop)
{
    const Qt::WindowFlags flags = onTop ? window_->windowFlags() | Qt::WindowStaysOnTopHint
                                        : window_->windowFlags() & ~Qt::WindowStaysOnTopHint;
    // Changing the widget's flags would destroy and re-create the native window (losing the
    // focus and flickering); the native window takes the new flag in place instead.
    window_->overrideWindowFlags(flags);
    // Before the native window exists, the handle is null and the flag lives only in the widget's
    // flags.
    if (QWindow *native = window_->windowHandle())
        native->setFlags(flags);
}

void MainWindowBehaviour::bringForward()
{
    // A later start's signal that arrives while the session ends would show the closed window
    // again, and the program would never end.
    if (endingSession_)
        return;
    if (window_->isMinimized())
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void MainWindowBehaviour::endSession()
{
    // Set before closing, so closing() lets the close through and bringForward refuses from then
    // on.
    endingSession_ = true;
    setTrayShown(false);
    window_->close();
}

void MainWindowBehaviour::closing(QCloseEvent *event)
{
    // Without a tray to come back from, a hidden window could never be ended: close instead.
    if (trayShown_ && !endingSession_ && trayIconsAvailable()) {
        window_->showMinimized();
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindowBehaviour::moved()
{
    // Moves while the window is hidden start no timer and write nothing.
    if (window_->isVisible())
        moveSettled_->start();
}

void MainWindowBehaviour::writePosition()
{
    const bool remember = ui_.MnuRecordarPosicionVentana->isChecked();
    // With remembering off, the stored position is cleared instead.
    settings_.writePosition(remember ? std::optional(window_->frameGeometry().topLeft()) : std::nullopt);
}

void MainWindowBehaviour::applicationActivation(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        // firstActivation starts false, so this branch runs only after the owner sets it to true.
        if (firstActivation) {
            firstActivation = false;
            ui_.whiteArea->setFocus();
        } else if (window_->isVisible() && ui_.EdtEnlace->isEnabled()) {
            // Selecting the whole link lets a pasted link replace it at once.
            ui_.EdtEnlace->setFocus();
            ui_.EdtEnlace->selectAll();
        }
    } else if (state == Qt::ApplicationInactive && OnDeactivated) {
        OnDeactivated();
    }
}
