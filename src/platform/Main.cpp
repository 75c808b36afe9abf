#include "platform/Main.h"

#include "platform/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace platform {

namespace {

// Posted events include the releases of closed windows: deliver them while
// the toolkit still exists.
void deliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void keepNoToolkitSettings() {
    // Qt's own dialogs keep their history and last folder in the user's
    // configuration folder (QtProject.conf) and bring them back on the next
    // run. The program keeps nothing between runs: Qt's settings go to a
    // place that can never be created, whoever runs the program, so nothing
    // is read from or written to the user's disk.
    static const QString nowhere = QStringLiteral("/dev/null/klano-reader");
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

void installGermanToolkitTexts() {
    // The whole interface is German, whatever the user's locale: the toolkit's
    // own texts (dialog titles and buttons, context menus, key names) too.
    if (!qApp || qApp->findChild<QTranslator *>(QStringLiteral("klanoQtGerman")))
        return;
    auto *german = new QTranslator(qApp);
    german->setObjectName(QStringLiteral("klanoQtGerman"));
    if (german->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(german);
    else
        delete german; // without the translation Qt's texts stay English
}

void configureToolkit() {
    QApplication::setApplicationName(QStringLiteral("KLANO Reader"));
    // With no window open the program still runs: "Öffnen" and "Beenden"
    // stay reachable from the menu bar.
    QApplication::setQuitOnLastWindowClosed(false);
    keepNoToolkitSettings();
    installGermanToolkitTexts();
}

int runApplication(int argc, char **argv, void (*startup)(), void (*shutdown)()) {
    QApplication qapp(argc, argv);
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

Toolkit::Toolkit(int &argc, char **argv) : m_app(std::make_unique<QApplication>(argc, argv)) {
    configureToolkit();
}

Toolkit::~Toolkit() {
    deliverPostedEvents();
}

} // namespace platform
