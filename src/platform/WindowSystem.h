// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which window system the program runs on, and which it asks the toolkit
// for at start: placing windows (the cascade, dialogs centred on their
// window) exists only on X11, so where an X server is at hand the program
// runs there, through XWayland on a Wayland desktop, unless the user chose a
// platform.

#include <QProcessEnvironment>
#include <QString>

namespace platform {

// The toolkit platform to start on for this environment: "xcb" where
// DISPLAY names an X server and QT_QPA_PLATFORM is unset or empty, with
// Wayland behind it where WAYLAND_DISPLAY names a compositor too ("xcb;wayland":
// an X server that refuses the program leaves it the native platform);
// empty where the toolkit's own choice stands.
QString chosenPlatform(const QProcessEnvironment &env);

enum class WindowSystem {
    X11,      // an X server of its own
    XWayland, // the X server of a Wayland compositor
    Wayland,  // natively on a Wayland compositor
    Other,    // headless, or another system
};

// The one the running toolkit talks to. Asked once, then remembered.
WindowSystem windowSystem();

// Whether the X11 window manager announces a window that maps without the
// keyboard: mutter (GNOME Shell's window manager; seen in 43 of Debian 12
// and 48 of Debian 13, and the rule dates from metacity) stacks
// such a window below the focused one and marks it as demanding attention,
// and GNOME Shell then shows a notification for it ("“…” is ready").
// Asked of the running window manager each time; false off X11.
bool windowManagerAnnouncesQuietWindows();

} // namespace platform
