// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application/Main.h"

#include "platform/application/Application.h"
#include "platform/desktop/ToolkitSettings.h"
#include "platform/windowsystem/FocusGrab.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QApplication>
#include <QIcon>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<QApplication> buildApplication(int &argc, char **argv) {
    roundScalesToWhole();
    WholeScalesWhileBuilding scales;
    // The toolkit reads its platform from the environment while it starts;
    // the programs the reader starts (a browser) must not inherit the choice.
    const QString platform = chosenPlatform(QProcessEnvironment::systemEnvironment());
    if (platform.isEmpty())
        return std::make_unique<QApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", platform.toLocal8Bit());
    auto app = std::make_unique<QApplication>(argc, argv);
    qunsetenv("QT_QPA_PLATFORM");
    return app;
}

// Posted events include the releases of closed windows: deliver them while
// the toolkit still exists.
void deliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void configureToolkit() {
    // With no window open the program still runs: opening a folder and
    // quitting stay reachable from the menu bar.
    QApplication::setQuitOnLastWindowClosed(false);
    watchFocusGrabs();
    keepNoToolkitSettings();
    installGermanToolkitTexts();
}

int runApplication(int argc, char **argv, void (*startup)(), void (*shutdown)()) {
    const std::unique_ptr<QApplication> qapp = buildApplication(argc, argv);
    configureToolkit();

    if (startup)
        startup();
    int code = 0;
    if (Application *app = Application::instance())
        code = app->run();
    // Windows closed while quitting are released by posted events; run them
    // while the toolkit still exists.
    QCoreApplication::sendPostedEvents();
    if (shutdown)
        shutdown();
    deliverPostedEvents();
    return code;
}

void setApplicationIdentity(const QString &name, const QString &version,
                            const QString &desktopEntry, const QStringList &iconFiles) {
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(desktopEntry);
    QIcon icon;
    for (const QString &file : iconFiles)
        icon.addFile(file);
    QApplication::setWindowIcon(icon);
}

Toolkit::Toolkit(int &argc, char **argv) : m_app(buildApplication(argc, argv)) {
    configureToolkit();
}

Toolkit::~Toolkit() {
    deliverPostedEvents();
}

} // namespace platform
