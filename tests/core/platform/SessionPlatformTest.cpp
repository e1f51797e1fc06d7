/*
 * Checks when the session forces Qt's "xcb" platform. It does so only when a Wayland display and
 * an X display are both present, no platform was chosen explicitly, and the xcb plugin exists.
 * Every other combination yields an empty value, which leaves the choice to Qt.
 */
#include "platform/SessionPlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionPlatform, WaylandSessionsRunThroughXWaylandWhenTheyCan)
{
    const struct {
        const char *name;
        SessionDisplays session;
        QByteArray expected;
    } cases[] = {
        {"wayland with xwayland", {"wayland-0", ":0", "", true}, "xcb"},
        {"wayland without xwayland", {"wayland-0", "", "", true}, ""},
        {"xcb plugin missing", {"wayland-0", ":0", "", false}, ""},
        {"explicit choice respected", {"wayland-0", ":0", "wayland", true}, ""},
        {"plain X11 session", {"", ":0", "", true}, ""},
        {"no display at all", {"", "", "", true}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preferredQtPlatform(c.session), c.expected);
    }
}

} // namespace
