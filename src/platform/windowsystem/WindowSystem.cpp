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
    std::free(reply);
    return present;
}
#else
bool serverHasXWaylandExtension() {
    return false;
}
#endif

ServerDescription describeServer() {
    const QString name = QGuiApplication::platformName();
    const bool x11 = name == QLatin1String("xcb");
    return {name, x11 && serverHasXWaylandExtension(), screenNames()};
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

WindowSystem classifyWindowSystem(const ServerDescription &server) {
    if (server.platformName == QLatin1String("xcb")) {
        const bool namedByXWayland =
            std::any_of(server.screenNames.begin(), server.screenNames.end(),
                        [](const QString &n) { return n.startsWith(QLatin1String("XWAYLAND")); });
        return server.xwaylandExtension || namedByXWayland ? WindowSystem::XWayland
                                                           : WindowSystem::X11;
    }
    if (server.platformName.startsWith(QLatin1String("wayland")))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

WindowSystem windowSystem() {
    // The toolkit's platform is fixed once its application object exists.
    static WindowSystem system = WindowSystem::Other;
    static bool asked = false;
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
    return windowSystem() != WindowSystem::Wayland;
}

bool picturesHandedToCompositor() {
    return windowSystem() == WindowSystem::Wayland;
}

} // namespace platform
