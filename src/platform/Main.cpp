#include "platform/Main.h"

#include "platform/Application.h"
#include "platform/FocusGrab.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include <memory>
#include <utility>
#include <vector>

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

// Scales the user asks Qt for through the environment (desktops such as
// Plasma set them for a fractional scale) would bypass that rounding, and a
// rounding policy set there would replace it. While it lives, Qt is given
// whole factors and no policy of the user's; Qt reads them while the
// application object is built. Programs started later (the browser for the
// About window's link) get the user's own values back.
class WholeScalesWhileBuilding {
public:
    WholeScalesWhileBuilding() {
        keep("QT_SCALE_FACTOR", &wholeScaleFactor);
        keep("QT_SCREEN_SCALE_FACTORS", &wholeScreenScaleFactors);
        keep("QT_SCALE_FACTOR_ROUNDING_POLICY", nullptr);
    }
    ~WholeScalesWhileBuilding() { restore(); }
    WholeScalesWhileBuilding(const WholeScalesWhileBuilding &) = delete;
    WholeScalesWhileBuilding &operator=(const WholeScalesWhileBuilding &) = delete;

    void restore() {
        for (const auto &[name, value] : m_kept)
            qputenv(name, value);
        m_kept.clear();
    }

private:
    // Without a rounding the variable is taken away for the while.
    void keep(const char *name, QString (*whole)(const QString &)) {
        if (!qEnvironmentVariableIsSet(name))
            return;
        const QByteArray value = qgetenv(name);
        m_kept.emplace_back(name, value);
        if (whole)
            qputenv(name, whole(QString::fromLocal8Bit(value)).toLocal8Bit());
        else
            qunsetenv(name);
    }

    std::vector<std::pair<const char *, QByteArray>> m_kept;
};

std::unique_ptr<QApplication> buildApplication(int &argc, char **argv) {
    prepare();
    WholeScalesWhileBuilding scales;
    return std::make_unique<QApplication>(argc, argv);
}

// Posted events include the releases of closed windows: deliver them while
// the toolkit still exists.
void deliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

QString wholeScaleFactor(const QString &factor) {
    bool ok = false;
    const double value = factor.trimmed().toDouble(&ok);
    // Below 1 the user asks for smaller than the desktop's scale: theirs.
    if (!ok || !(value >= 1.0) || value > 1000.0)
        return factor;
    return QString::number(qRound(value));
}

QString wholeScreenScaleFactors(const QString &factors) {
    QStringList specs = factors.split(u';');
    for (QString &spec : specs) {
        const qsizetype eq = spec.lastIndexOf(u'=');
        spec = spec.left(eq + 1) + wholeScaleFactor(spec.mid(eq + 1));
    }
    return specs.join(u';');
}

void keepNoToolkitSettings() {
    // Qt's own dialogs keep their history and last folder in the user's
    // configuration folder (QtProject.conf) and bring them back on the next
    // run. The program keeps nothing between runs: Qt's settings go to a
    // place that can never be created, whoever runs the program, so nothing
    // is read from or written to the user's disk.
    static const QString nowhere = QStringLiteral("/dev/null/no-settings");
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
