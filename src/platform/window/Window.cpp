// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/Window.h"

#include "platform/accessibility/Accessible.h"
#include "platform/controls/Controls.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/FreedMemory.h"
#include "platform/window/Placement.h"
#include "platform/window/WindowWidget.h"
#include "platform/windowsystem/FocusGrab.h"
#include "platform/windowsystem/WindowBatch.h"
#include "platform/windowsystem/WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// What Qt::WA_ShowWithoutActivating sets on a native window when the widget
// creates it; a window made before a batch began is told the same way.
constexpr const char *kShowWithoutActivating = "_q_showWithoutActivating";

// Front first. The list holds the open windows; a closed window leaves it.
std::vector<std::shared_ptr<Window>> &windowList() {
    static std::vector<std::shared_ptr<Window>> list;
    return list;
}

// Windows that have closed wait here until the event loop releases them, so
// that a window closing from inside one of its own widget's events is not
// destroyed under it. The queued call carries no reference itself: a pending
// call that Qt discards at exit must not destroy windows inside its clean-up.
std::vector<std::shared_ptr<Window>> &closedWindows() {
    static std::vector<std::shared_ptr<Window>> list;
    return list;
}

void releaseClosedWindows() {
    // Releasing one window can release others (an instrument window holds its
    // spectrum windows), so take the list first. A window that something
    // still refers to keeps its object but gives up its widgets: a spectrum
    // window stays an entry of its instrument window's list after an
    // Option-close, and hundreds of those must not hold a screen's worth of
    // memory each.
    auto dead = std::move(closedWindows());
    closedWindows().clear();
    for (const auto &w : dead)
        w->releaseWidgets();
    const bool released = !dead.empty();
    dead.clear();
    // Pictures freed in a batch stay with the allocator otherwise: after the
    // first round of showing and closing a batch, a batch's worth of them
    // (about 1.5 MB a window) stayed resident.
    if (released)
        returnFreedMemory();
}

// At exit, before the toolkit goes, every window still open is closed and
// released.
void shutdownWindows() {
    Window::closeEveryWindow();
    releaseClosedWindows();
}

void releaseLater(std::shared_ptr<Window> w) {
    if (!w)
        return;
    closedWindows().push_back(std::move(w));
    static const bool routineAdded = (qAddPostRoutine(&shutdownWindows), true);
    (void)routineAdded;
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), &releaseClosedWindows);
}

WindowHost *&host() {
    static WindowHost *current = nullptr;
    return current;
}

// Message boxes and progresses belong to the front window.
QWidget *frontWindowWidget() {
    Window *front = Window::frontWindow();
    return front ? front->widget() : nullptr;
}

} // namespace

Window::Window(const WindowSettings &settings) : m_settings(settings) {
    installAccessibleRoles();
    setFrontWindowFinder(&frontWindowWidget);
    m_widget = new WindowWidget(this, settings);
    markFrameworkWindow(m_widget);
    m_widget->setWindowTitle(settings.title);
    m_title = settings.title;
    QMenuBar *bar = nullptr;
    if (settings.menuBarInWindow && windowHost())
        bar = windowHost()->createMenuBar(m_widget);
    m_content = new QWidget(m_widget);
    m_content->setObjectName(QStringLiteral("content"));
    m_widget->setParts(bar, m_content);
    m_content->setGeometry(0, m_widget->barHeight(), settings.contentSize.width(),
                           settings.contentSize.height());
    m_widget->m_inProgrammaticResize = true;
    m_widget->resize(settings.contentSize + QSize(0, m_widget->barHeight()));
    m_widget->m_inProgrammaticResize = false;
    m_widget->applyLimits();
    m_widget->watchMenuBar();
}

Window::~Window() {
    // The program's handlers belong to the derived window, which is gone by
    // now; no event raised while the widgets go may reach them.
    dropWidgets();
}

void Window::registerWindow(const std::shared_ptr<Window> &w) {
    auto &list = windowList();
    if (std::find(list.begin(), list.end(), w) != list.end())
        return;
    list.insert(list.begin(), w);
    if (w->m_settings.visibleAtCreation)
        w->show();
    if (WindowHost *host = windowHost())
        host->windowsChanged();
}

// A window in the middle of its own close handling stays listed until that
// ends: closing it again would do nothing, and waiting for it would never end,
// so it is passed over.
void Window::closeEveryWindow() {
    for (;;) {
        const auto &list = windowList();
        const auto next =
            std::find_if(list.begin(), list.end(), [](const auto &w) { return !w->isClosing(); });
        if (next == list.end())
            break;
        const std::shared_ptr<Window> w = *next; // closing takes it off the list
        w->close();
    }
}

std::vector<std::shared_ptr<Window>> Window::openWindows() {
    return windowList();
}

Window *Window::frontWindow() {
    for (const auto &w : windowList())
        if (!w->m_closed && !w->m_closing && w->isVisible())
            return w.get();
    return nullptr;
}

namespace {

// Tells the window once the window manager has framed it and it is shown.
class FirstExposeWatcher : public QObject {
public:
    explicit FirstExposeWatcher(Window *owner, QObject *parent) : QObject(parent), m_owner(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                window->removeEventFilter(this);
                // After the window's own handling of the event.
                QTimer::singleShot(0, this, [this] {
                    Window *owner = m_owner;
                    deleteLater();
                    owner->handleFirstExpose();
                });
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    Window *m_owner;
};

} // namespace

QString Window::title() const {
    return m_title;
}

void Window::setTitle(const QString &title) {
    m_title = title;
    if (m_widget)
        m_widget->setWindowTitle(title);
}

void Window::show() {
    if (m_closed || !m_widget)
        return;
    const bool first = !m_shownOnce;
    if (first) {
        m_shownOnce = true;
        if (!m_placed)
            fitIntoScreen(contentSize(), knownFrameBorders(windowList()), likelyScreen());
        Event_BeforeShow();
        m_widget->winId(); // the native window, to be told when it is shown
        if (QWindow *native = m_widget->windowHandle())
            native->installEventFilter(new FirstExposeWatcher(this, m_widget));
    }
    // A window of a batch asks the window manager not to give it the
    // keyboard as it maps it: openbox otherwise hands the focus to each new
    // window and on to the batch's progress, several changes a window, and
    // worked through them for a minute after the batch had ended.
    // Not under mutter, which announces every window that maps without the
    // keyboard (one notification per window of the batch under GNOME
    // Shell): there each window carries the time of the user's last input,
    // as any window the user opened does, and mutter gives it the keyboard
    // at once as it maps it, one change per window with nothing left to
    // work through, the last window ending in front.
    QWindow *quiet = first && batchRunning() && !windowManagerAnnouncesQuietWindows()
                         ? m_widget->windowHandle()
                         : nullptr;
    if (quiet)
        quiet->setProperty(kShowWithoutActivating, true);
    m_widget->show();
    if (quiet)
        quiet->setProperty(kShowWithoutActivating, QVariant());
    // A new window comes to the front as the active one; the activation
    // itself arrives later from the event loop, after the code that
    // created the window has finished filling it in. A window manager that
    // gives it no focus (a message box is in front, or the user clicked
    // elsewhere just now) would otherwise also stack it below the window
    // the user was working in. In a batch only its last window asks.
    if (first) {
        if (!tellBatchWindowShown(weak_from_this()))
            requestFront();
    }
}

void Window::requestFront() {
    if (m_closed || m_closing || !m_widget)
        return;
    if (windowsCanBeRaised())
        m_widget->raise();
    m_widget->activateWindow();
}

void Window::showOver(const Window &parent) {
    if (m_closed || !m_widget)
        return;
    if (!m_shownOnce && parent.m_widget) {
        // Its size decides where it fits.
        fitIntoScreen(contentSize(), knownFrameBorders(windowList()), parent.m_widget->screen());
        placeOver(parent);
        m_placed = true;
    }
    show();
}

void Window::hide() {
    if (m_widget)
        m_widget->hide();
    m_active = false;
    if (WindowHost *host = windowHost())
        host->windowsChanged();
}

bool Window::isVisible() const {
    return m_widget && !m_closed && m_widget->isVisible();
}

void Window::activate() {
    if (m_closed || m_closing || !m_widget)
        return;
    show();
    if (windowsCanBeRaised())
        m_widget->raise();
    m_widget->activateWindow();
    for (const auto &w : windowList())
        if (w.get() != this)
            w->m_active = false;
    m_active = false; // an explicit request always raises the event
    handleActivated();
}

void Window::handleActivated() {
    if (m_active || m_closed || m_closing)
        return;
    m_active = true;
    auto &list = windowList();
    auto it = std::find_if(list.begin(), list.end(), [this](auto &w) { return w.get() == this; });
    if (it != list.end())
        std::rotate(list.begin(), it, it + 1);
    // Back from the window manager's hold on the keyboard (the user moved or
    // resized this window by its frame, or opened its window menu): the user
    // worked in no other window, so this is no activation of the program's.
    // A size that changed meanwhile is handled as any resize.
    if (m_widget && focusGrabs().takeBackFromGrab(quintptr(m_widget->winId())))
        return;
    Event_Activate();
}

void Window::handleDeactivated() {
    m_active = false;
}

void Window::handleMenuBarPress() {
    if (!m_active && Window::frontWindow() != this)
        activate();
}

void Window::handleSystemCloseRequest() {
    m_systemClose = true;
    close();
    m_systemClose = false;
}

bool Window::optionClose() const {
#ifndef Q_OS_MACOS
    if (m_systemClose)
        return false;
#endif
    return desktop().optionKeyDown();
}

void Window::releaseWidgets() {
    if (!m_closed)
        return;
    dropWidgets();
}

void Window::dropWidgets() {
    for (auto &[name, c] : m_controls)
        c->clearHandlers();
    // The widgets go before their controls: whatever a widget does while it
    // is deleted still finds its control.
    if (m_widget) {
        m_widget->detach();
        // While the toolkit itself is being torn down it takes its widgets.
        if (!QCoreApplication::closingDown())
            delete m_widget;
        m_widget = nullptr;
        m_content = nullptr;
    }
    m_controls.clear();
}

void Window::close() {
    if (m_closing || m_closed)
        return;
    std::shared_ptr<Window> self;
    auto &list = windowList();
    auto it = std::find_if(list.begin(), list.end(), [this](auto &w) { return w.get() == this; });
    if (it != list.end())
        self = *it;
    m_closing = true;
    Event_Close();
    m_closing = false;
    m_closed = true;
    m_active = false;
    if (m_widget) {
        m_widget->cancelPendingResize();
        m_widget->hide();
    }
    for (auto &[name, c] : m_controls)
        c->windowClosed();
    auto again =
        std::find_if(list.begin(), list.end(), [this](auto &w) { return w.get() == this; });
    if (again != list.end())
        list.erase(again);
    releaseLater(std::move(self));
    if (WindowHost *host = windowHost())
        host->windowsChanged();
}

void Window::setAccessibleDescription(const QString &description) {
    if (m_widget)
        m_widget->setAccessibleDescription(description);
}

QSize Window::contentSize() const {
    return m_content ? m_content->size() : QSize();
}

void Window::resizeContent(const QSize &size) {
    if (m_closed || !m_widget)
        return;
    QSize s = size;
    if (m_settings.minimumSize.isValid())
        s = s.expandedTo(m_settings.minimumSize);
    if (m_settings.maximumSize.isValid())
        s = s.boundedTo(m_settings.maximumSize);
    m_widget->m_inProgrammaticResize = true;
    m_widget->resize(s + QSize(0, m_widget->barHeight()));
    m_widget->layoutParts(s + QSize(0, m_widget->barHeight()));
    m_widget->m_inProgrammaticResize = false;
    m_widget->cancelPendingResize();
    handleUserResize();
}

void Window::layoutControls(const QSize &contentSize) {
    for (auto &[name, c] : m_controls)
        c->applyAnchors(contentSize);
}

void Window::handleUserResize() {
    if (!m_closed && !m_closing)
        Event_Resized();
}

void Window::refresh() {
    for (auto &[name, c] : m_controls) {
        if (auto *canvas = dynamic_cast<Canvas *>(c.get()))
            canvas->refresh();
        else
            c->widget()->update();
    }
}

void Window::AddMenuHandler(const QString &itemName, MenuHandler handler) {
    m_handlers[itemName] = std::move(handler);
}

bool Window::hasMenuHandler(const QString &itemName) const {
    return m_handlers.count(itemName) != 0;
}

bool Window::callMenuHandler(const QString &itemName) {
    auto it = m_handlers.find(itemName);
    if (it == m_handlers.end())
        return false;
    MenuHandler h = it->second; // the handler may close this window
    return h();
}

MenuItem *Window::menuItem(const QString &name) const {
    return windowHost() ? windowHost()->menuItem(name) : nullptr;
}

void Window::setTabOrder(const std::vector<Control *> &order) {
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i]->widget(), order[i + 1]->widget());
    for (auto &[name, c] : m_controls) {
        const bool inOrder = std::find(order.begin(), order.end(), c.get()) != order.end();
        if (!inOrder)
            c->widget()->setFocusPolicy(Qt::NoFocus);
    }
}

void Window::setDefaultButton(const QString &name) {
    if (auto *old = control<PushButton>(m_defaultButton))
        old->setDefault(false);
    m_defaultButton = name;
    if (auto *b = control<PushButton>(name))
        b->setDefault(true);
}

bool Window::handleReturnKey() {
    auto *b = control<PushButton>(m_defaultButton);
    if (!b || !b->isEnabled() || !b->isVisible())
        return false;
    b->push();
    return true;
}

QWidget *Window::widget() const {
    return m_widget;
}
QWidget *Window::contentWidget() const {
    return m_content;
}

void setWindowHost(WindowHost *h) {
    host() = h;
}

WindowHost *windowHost() {
    return host();
}

bool openFirstMenu(QMenuBar *bar) {
    if (!bar || bar->actions().isEmpty())
        return false;
    bar->setActiveAction(bar->actions().first());
    return true;
}

} // namespace platform
