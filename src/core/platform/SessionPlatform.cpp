/*
 * Decides whether to ask Qt for the X11 platform, based on the display variables and whether the
 * xcb plugin is installed.
 */
#include "platform/SessionPlatform.h"

#include <QFileInfo>
#include <QLibraryInfo>

QByteArray preferredQtPlatform(const SessionDisplays &session)
{
    // The result is "xcb" only when WAYLAND_DISPLAY and DISPLAY are both set, QT_QPA_PLATFORM is
    // empty and the plugin exists; if DISPLAY is unset, the result is empty.
    if (!session.requestedPlatform.isEmpty() || session.waylandDisplay.isEmpty() || session.x11Display.isEmpty()
        || !session.xcbPluginInstalled)
        return {};
    return QByteArrayLiteral("xcb");
}

SessionDisplays currentSessionDisplays()
{
    SessionDisplays session;
    session.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    session.x11Display = qgetenv("DISPLAY");
    session.requestedPlatform = qgetenv("QT_QPA_PLATFORM");
    session.xcbPluginInstalled =
        QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so"));
    return session;
}
