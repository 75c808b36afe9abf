#include "platform/Main.h"

#include "platform/Application.h"

#include <QApplication>

namespace platform {

int runApplication(int argc, char **argv, void (*startup)(), void (*shutdown)()) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KLANO Reader"));
    // With no window open the program still runs: "Öffnen" and "Beenden"
    // stay reachable from the menu bar.
    QApplication::setQuitOnLastWindowClosed(false);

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
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

} // namespace platform
