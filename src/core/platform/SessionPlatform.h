#pragma once

#include <QByteArray>

// The window-system platform Qt is started with. Under a Wayland session the program runs
// through XWayland when it can: remembered window positions, the download window's placement
// and always on top need a window system that lets a program place its windows. An explicit
// QT_QPA_PLATFORM is always respected. Empty: let Qt choose.
struct SessionDisplays {
    QByteArray waylandDisplay;   // WAYLAND_DISPLAY
    QByteArray x11Display;       // DISPLAY
    QByteArray requestedPlatform; // QT_QPA_PLATFORM
    bool xcbPluginInstalled = false;
};
QByteArray preferredQtPlatform(const SessionDisplays &session);

// The same from this process's environment and Qt's plugin folder.
SessionDisplays currentSessionDisplays();
