#include "platform/Main.h"

#include "platform/Application.h"

#include <QApplication>
#include <QIcon>

namespace platform {

namespace {

// Before the application object exists. The canvas blits its picture one
// logical pixel to one block of screen pixels without smoothing; at a
// fractional desktop scale (125 %, 150 %) those blocks alternate between
// one and two screen pixels, so lines of one width would come out unequally
// wide. Whole scales keep every logical pixel the same square: 125 % is
// shown at 100 %, 150 % and 175 % at 200 %.
void prepare() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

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
    prepare();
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

Toolkit::Toolkit(int &argc, char **argv)
    : m_app((prepare(), std::make_unique<QApplication>(argc, argv))) {
    configure();
}

Toolkit::~Toolkit() {
    deliverPostedEvents();
}

} // namespace platform
