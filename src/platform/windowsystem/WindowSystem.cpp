// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowsystem/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef KLANO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

// Finds out which window system the program runs on and answers the questions that depend on it.
// describeServer gathers the platform name, the XWayland extension and the screen names;
// classifyWindowSystem turns them into one value, which windowSystem keeps for the predicates at
// the end. The X queries use the toolkit's own connection and block until the server replies.
// chosenPlatform stands apart and reads only the environment it is given.
QStringList screenNames() {
    QStringList names;
    for (const QScreen *s : QGuiApplication::screens())
        names.append(s->name());
    return names;
}

#ifdef KLANO_HAVE_XCB
bool serverHasXWaylandExtension() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    static constexpr char kName[] = "XWAYLAND";
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(connection, std::strlen(kName), kName);
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    // XCB hands its replies over to the caller to free; a null reply from a failed query is fine
    // here as well.
    std::free(reply);
    return present;
}
// The name the running window manager gives itself (_NET_WM_NAME of the
// window named by the root window's _NET_SUPPORTING_WM_CHECK); empty when
// none says.
QString windowManagerName() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    const xcb_setup_t *setup = connection ? xcb_get_setup(connection) : nullptr;
    if (!setup)
        return QString();
    const auto atom = [connection](const char *name) {
        // The 0 makes the server create a name it does not know yet, so the result is
        // XCB_ATOM_NONE only when the request itself fails.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const auto property = [connection](xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        // The length counts four-byte units, so at most 1024 bytes come back. A missing property
        // has format 0 and one of another type comes without data; both end as an empty array.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, 256), nullptr);
        QByteArray value;
        if (reply && reply->format != 0)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply)); // in bytes
        std::free(reply);
        return value;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const QByteArray check = property(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    // Holds when the property is there with exactly one window id, which also keeps the memcpy
    // below within the array.
    if (check.size() != sizeof(xcb_window_t))
        return QString();
    xcb_window_t wm = XCB_WINDOW_NONE;
    std::memcpy(&wm, check.constData(), sizeof wm);
    return QString::fromUtf8(property(wm, atom("_NET_WM_NAME"), atom("UTF8_STRING")));
}
#else
bool serverHasXWaylandExtension() {
    return false;
}
QString windowManagerName() {
    return QString();
}
#endif

ServerDescription describeServer() {
    const QString name = QGuiApplication::platformName();
    const bool x11 = name == QLatin1String("xcb");
    // The server is asked for the extension only under xcb; elsewhere the && stops first.
    return {name, x11 && serverHasXWaylandExtension(), screenNames()};
}

} // namespace

bool windowManagerAnnouncesQuietWindows() {
    // Spares other platforms the round trips. The name itself is not kept, so each call asks the
    // server again and notices a window manager replaced meanwhile.
    if (windowSystem() != WindowSystem::X11 && windowSystem() != WindowSystem::XWayland)
        return false;
    // GNOME Shell names itself so; mutter alone "Mutter", and desktops built
    // on it add their own name ("Mutter (Muffin)").
    const QString name = windowManagerName();
    return name == QLatin1String("GNOME Shell") || name.contains(QLatin1String("Mutter"));
}

// An unset variable and an empty one count the same. DISPLAY alone gives "xcb"; with
// WAYLAND_DISPLAY too it gives "xcb;wayland", which Qt tries in that order; WAYLAND_DISPLAY alone
// gives an empty string, naming no platform.
QString chosenPlatform(const QProcessEnvironment &env) {
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return QString(); // the user's choice
    if (env.value(QStringLiteral("DISPLAY")).isEmpty())
        return QString();
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return QStringLiteral("xcb;wayland");
    return QStringLiteral("xcb");
}

WindowSystem classifyWindowSystem(const ServerDescription &server) {
    if (server.platformName == QLatin1String("xcb")) {
        // Either sign is enough: a screen called "XWAYLAND0" makes the server XWayland even when
        // the extension was not found.
        const bool namedByXWayland =
            std::any_of(server.screenNames.begin(), server.screenNames.end(),
                        [](const QString &n) { return n.startsWith(QLatin1String("XWAYLAND")); });
        return server.xwaylandExtension || namedByXWayland ? WindowSystem::XWayland
                                                           : WindowSystem::X11;
    }
    // A prefix test, so that variants such as "wayland-egl" count too.
    if (server.platformName.startsWith(QLatin1String("wayland")))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

WindowSystem windowSystem() {
    // The toolkit's platform is fixed once its application object exists.
    static WindowSystem system = WindowSystem::Other;
    static bool asked = false;
    // A call before the application object exists returns Other without storing it as the answer,
    // so a later call still classifies the server.
    if (!asked && qGuiApp) {
        system = classifyWindowSystem(describeServer());
        asked = true;
    }
    return system;
}

bool windowsCanBeRaised() {
    return windowSystem() != WindowSystem::Other;
}

bool windowsStayAboveByThemselves() {
    // Also true for Other, unlike windowsCanBeRaised.
    return windowSystem() != WindowSystem::Wayland;
}

bool picturesHandedToCompositor() {
    return windowSystem() == WindowSystem::Wayland;
}

} // namespace platform
