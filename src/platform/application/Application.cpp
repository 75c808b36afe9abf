// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application/Application.h"

#include "platform/application/MenuBar.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

namespace {

Application *g_app = nullptr;

// Runs the enabling pass before Qt matches a key against the shortcuts, so a
// shortcut sees the same enabled states as an opened menu.
class ShortcutEnabler : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            if (auto *bar = MenuBar::current())
                bar->runEnablingPass();
        }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

class Application::MenuHost : public QWidget {
public:
    explicit MenuHost(const QString &hintText) {
        setWindowTitle(QApplication::applicationDisplayName());
        auto *layout = new QVBoxLayout(this);
        if (auto *bar = MenuBar::current()) {
            m_bar = bar->createWidgetBar(this);
            layout->setMenuBar(m_bar);
        }
        auto *hint = new QLabel(hintText, this);
        hint->setTextFormat(Qt::PlainText);
        hint->setMargin(16);
        layout->addWidget(hint);
        setFixedSize(sizeHint());
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier && openFirstMenu(m_bar))
            return;
        QWidget::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override {
        // Closing the last thing on screen ends the program.
        e->accept();
        // Looked up when the call runs: the application object may be gone.
        QTimer::singleShot(0, qApp, [] {
            if (auto *app = Application::instance())
                app->quit();
        });
    }

private:
    QMenuBar *m_bar = nullptr;
};

Application::Application() {
    g_app = this;
    installApplicationWindowHost();
    // One filter for the toolkit's lifetime, however many application
    // objects come and go (the test suites create several).
    static QPointer<ShortcutEnabler> enabler;
    if (qApp && !enabler) {
        enabler = new ShortcutEnabler(qApp);
        qApp->installEventFilter(enabler);
    }
}

Application::~Application() {
    m_menuHost.reset();
    if (g_app == this)
        g_app = nullptr;
}

Application *Application::instance() {
    return g_app;
}

void Application::setMenuBar(MenuBar *bar) {
    m_menuBar = bar;
    MenuBar::setCurrent(bar);
}

void Application::AddMenuHandler(const QString &itemName, MenuHandler handler) {
    m_handlers[itemName] = std::move(handler);
}

bool Application::hasMenuHandler(const QString &itemName) const {
    return m_handlers.count(itemName) != 0;
}

bool Application::callMenuHandler(const QString &itemName) {
    auto it = m_handlers.find(itemName);
    if (it == m_handlers.end())
        return false;
    MenuHandler h = it->second;
    return h();
}

bool Application::routeMenuCommand(const QString &itemName) {
    if (m_menuBar) {
        if (MenuItem *item = m_menuBar->find(itemName);
            item && item->kind() == MenuItemKind::Quit) {
            quit();
            return true;
        }
    }
    if (Window *front = Window::frontWindow(); front && front->hasMenuHandler(itemName)) {
        std::shared_ptr<Window> keep = front->shared_from_this();
        return front->callMenuHandler(itemName);
    }
    return callMenuHandler(itemName);
}

int Application::run() {
    m_running = true;
    m_quitting = false;
    QTimer::singleShot(0, qApp, [this] {
        Event_Open();
        Event_NewDocument();
        windowsChanged();
    });
    const int code = QApplication::exec();
    m_running = false;
    return code;
}

void Application::quit() {
    if (m_quitting)
        return;
    m_quitting = true;
    // A window whose own close handling asked to quit is passed over.
    Window::closeEveryWindow();
    m_menuHost.reset();
    QCoreApplication::quit();
}

void Application::windowsChanged() {
#ifndef Q_OS_MACOS
    if (!m_running || m_quitting)
        return;
    bool anyOpen = false;
    for (const auto &w : Window::openWindows())
        anyOpen = anyOpen || w->isVisible();
    if (anyOpen) {
        if (m_menuHost)
            m_menuHost->hide();
        return;
    }
    if (!m_menuHost)
        m_menuHost = std::make_unique<MenuHost>(m_idleHint);
    m_menuHost->show();
#endif
}

namespace {

// The application's side of the window core's host: the menu bar in use and
// the application object, whichever exist.
class ApplicationWindowHost : public WindowHost {
public:
    void windowsChanged() override {
        if (Application *app = Application::instance())
            app->windowsChanged();
    }
    QMenuBar *createMenuBar(QWidget *window) override {
        MenuBar *bar = MenuBar::current();
        return bar ? bar->createWidgetBar(window) : nullptr;
    }
    MenuItem *menuItem(const QString &name) override {
        MenuBar *bar = MenuBar::current();
        return bar ? bar->find(name) : nullptr;
    }
};

} // namespace

void installApplicationWindowHost() {
    static ApplicationWindowHost host;
    setWindowHost(&host);
}

} // namespace platform
