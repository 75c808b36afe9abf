#include "platform/Main.h"

#include "platform/Application.h"

#include <QApplication>
#include <QIcon>

namespace platform {

namespace {

void configure() {
    QApplication::setApplicationName(QStringLiteral("KLANO Reader"));
    // With no window open the program still runs: "Öffnen" and "Beenden"
    // stay reachable from the menu bar.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Posted events include the releases of closed windows: deliver them while
// the toolkit still exists.
void deliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int runApplication(int argc, char **argv, void (*startup)(), void (*shutdown)()) {
    QApplication qapp(argc, argv);
    configure();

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

void setApplicationIdentity(const QString &version, const QString &desktopEntry,
                            const QStringList &iconFiles) {
    QCoreApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(desktopEntry);
    QIcon icon;
    for (const QString &file : iconFiles)
        icon.addFile(file);
    QApplication::setWindowIcon(icon);
}

Toolkit::Toolkit(int &argc, char **argv) : m_app(std::make_unique<QApplication>(argc, argv)) {
    configure();
}

Toolkit::~Toolkit() {
    deliverPostedEvents();
}

} // namespace platform
