// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which window system the program runs on, and which it asks the toolkit
// for at start: placing windows (the cascade, dialogs centred on their
// window) exists only on X11, so where an X server is at hand the program
// runs there, through XWayland on a Wayland desktop, unless the user chose a
// platform.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

// What the window system the program runs on lets it do, asked by the code
// that depends on it rather than by the system's name.
//
// Whether its windows have a stacking order that the program can change:
// not headless.
bool windowsCanBeRaised();
// Whether a window stays above others by itself (a dialog above its
// parent, a progress kept on top). Natively on Wayland none does: a
// compositor keeps a window only above the one it is transient for.
bool windowsStayAboveByThemselves();
// Whether the program hands each window's pictures to a compositor that
// keeps a copy of its own (natively on Wayland): the program keeps two of
// them to hand over, so a window costs more memory.
bool picturesHandedToCompositor();

// Whether the X11 window manager announces a window that maps without the
// keyboard: mutter (GNOME Shell's window manager; seen in 43 of Debian 12
// and 48 of Debian 13, and the rule dates from metacity) stacks
// such a window below the focused one and marks it as demanding attention,
// and GNOME Shell then shows a notification for it ("“…” is ready").
// Asked of the running window manager each time; false off X11.
bool windowManagerAnnouncesQuietWindows();

// What the program learns of the window system it runs on.
struct ServerDescription {
    QString platformName;    // the toolkit's, "xcb", "wayland", "offscreen" ...
    bool xwaylandExtension;  // the X server has the extension "XWAYLAND"
    QStringList screenNames; // the toolkit's names of the screens
};

// The window system such a server is. XWayland from version 23.1 on
// announces itself by an extension of its own name; before (Debian 12 ships
// 22.1) it has none, but names the outputs it shows the compositor's screens
// as "XWAYLAND0", "XWAYLAND1", ..., which the toolkit takes for its screens'
// names.
WindowSystem classifyWindowSystem(const ServerDescription &server);

} // namespace platform
