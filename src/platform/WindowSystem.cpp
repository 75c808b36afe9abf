// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowSystem.h"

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

// XWayland before version 23.1 has no extension of its own name (Debian 12
// ships 22.1), but names the outputs it shows the compositor's screens as
// "XWAYLAND0", "XWAYLAND1", ..., which the toolkit takes for its screens'
// names.
bool screensNamedByXWayland() {
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [](const QScreen *s) {
        return s->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

#ifdef KLANO_HAVE_XCB
// XWayland from version 23.1 on announces itself by an extension of its own
// name.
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
    std::free(reply);
    return present;
}
#else
bool serverHasXWaylandExtension() {
    return false;
}
#endif

bool serverIsXWayland() {
    return serverHasXWaylandExtension() || screensNamedByXWayland();
}

WindowSystem askWindowSystem() {
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("xcb"))
        return serverIsXWayland() ? WindowSystem::XWayland : WindowSystem::X11;
    if (name.startsWith(QLatin1String("wayland")))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

} // namespace

QString chosenPlatform(const QProcessEnvironment &env) {
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return QString(); // the user's choice
    if (env.value(QStringLiteral("DISPLAY")).isEmpty())
        return QString();
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return QStringLiteral("xcb;wayland");
    return QStringLiteral("xcb");
}

WindowSystem windowSystem() {
    // The toolkit's platform is fixed once its application object exists.
    static WindowSystem system = WindowSystem::Other;
    static bool asked = false;
    if (!asked && qGuiApp) {
        system = askWindowSystem();
        asked = true;
    }
    return system;
}

} // namespace platform
