// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowsystem/WindowBatch.h"

#include "platform/windowsystem/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <unordered_set>
#include <utility>

#ifdef KLANO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

WindowBatch *g_current = nullptr;

} // namespace

// The native windows that the window manager has given the keyboard while
// the batch runs. weston gives a new window the keyboard once it has taken
// its surface and drawn its frame, so the keyboard says that the compositor
// has caught up: a batch that waited for it brought 400 windows through in
// 9 s there, where 50 ms a window took 23 s, and none at full speed.
class WindowBatch::FocusWatch : public QAbstractNativeEventFilter {
public:
    FocusWatch() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~FocusWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    FocusWatch(const FocusWatch &) = delete;
    FocusWatch &operator=(const FocusWatch &) = delete;

    bool reached(WId window) const { return m_focused.count(window) > 0; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
#ifdef KLANO_HAVE_XCB
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_FOCUS_IN)
            m_focused.insert(WId(reinterpret_cast<const xcb_focus_in_event_t *>(event)->event));
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
#endif
        return false;
    }

private:
    std::unordered_set<WId> m_focused;
};

BatchPacing xwaylandPacing() {
    // The interval holds where the compositor never gives a batch's
    // windows the keyboard, as the batch asks: 400 windows at 50 ms each
    // came through on a Wayland desktop, 70 at full speed did not.
    return {.freeWindows = 10,
            .intervalMs = 50,
            .showTimeoutMs = 2000,
            .waitForShow = true,
            .focusTimeoutMs = 1000,
            .focusTrials = 2};
}

BatchPacing directPacing() {
    return {.freeWindows = 0, .intervalMs = 0, .showTimeoutMs = 2000, .waitForShow = true};
}

BatchPacing headlessPacing() {
    return {.freeWindows = 0, .intervalMs = 0, .showTimeoutMs = 0, .waitForShow = false};
}

BatchPacing batchPacing() {
    switch (windowSystem()) {
    case WindowSystem::XWayland:
        return xwaylandPacing();
    case WindowSystem::X11:
    case WindowSystem::Wayland:
        return directPacing();
    case WindowSystem::Other:
        break;
    }
    return headlessPacing();
}

void BatchPacer::beginWait() {
    // A compositor that gives new windows the keyboard is waited for each
    // time; one that has not done so for a few windows in a row keeps them
    // from it (as asked, or because the user works in another program
    // meanwhile), and from then on the interval paces the batch, so that
    // no window waits the whole timeout.
    m_awaitFocus =
        m_seesFocus && m_pacing.focusTimeoutMs > 0 && m_unfocusedInRow < m_pacing.focusTrials;
    m_paced = !m_awaitFocus && m_opened >= m_pacing.freeWindows && m_pacing.intervalMs > 0;
    m_shownAfter = -1;
}

bool BatchPacer::waiting(const LastWindowState &last, qint64 sinceShown) {
    if (last.closed)
        return false;
    if (m_pacing.waitForShow && !last.onScreen && sinceShown < m_pacing.showTimeoutMs)
        return true;
    if (m_awaitFocus)
        return !last.focused && sinceShown < m_pacing.focusTimeoutMs;
    // A compositor that is slow to show windows is slow to take their
    // pictures too: the pause grows with the time the last window took.
    if (m_shownAfter < 0)
        m_shownAfter = sinceShown;
    return m_paced && sinceShown < std::max<qint64>(m_pacing.intervalMs, 2 * m_shownAfter);
}

void BatchPacer::endWait(const LastWindowState &last) {
    if (m_awaitFocus && !last.closed)
        m_unfocusedInRow = last.focused ? 0 : m_unfocusedInRow + 1;
}

WindowBatch::WindowBatch(const BatchPacing &pacing)
    : m_focus(pacing.focusTimeoutMs > 0 && QCoreApplication::instance()
                  ? std::make_unique<FocusWatch>()
                  : nullptr),
      m_pacer(pacing, m_focus != nullptr), m_outer(g_current) {
    g_current = this;
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // Qt 6.4's Wayland client (seen in 6.4.2; 6.8.2 has it no more) asks
    // the compositor to activate the focus window each time the focus moves
    // to another widget, as it does when the compositor gives a new window
    // of the batch the keyboard. Such a request is answered late, after
    // newer windows have opened, and mutter (GNOME Shell 43) then marks the
    // older window as demanding attention: GNOME Shell announced every
    // fourth window of a batch ("“…” is ready"). The request comes from a
    // connection of the toolkit's own, the one that the application object
    // receives from its focus signal; the program has none there.
    if (windowSystem() == WindowSystem::Wayland && qGuiApp)
        QObject::disconnect(qGuiApp, &QGuiApplication::focusObjectChanged, qGuiApp, nullptr);
#endif
}

WindowBatch::~WindowBatch() {
    g_current = m_outer;
    // One request for the keyboard, for the window the user saw open last.
    if (const std::shared_ptr<BatchWindow> last = m_last.lock())
        last->batchToFront();
}

WindowBatch *WindowBatch::current() {
    return g_current;
}

bool batchRunning() {
    return g_current != nullptr;
}

bool tellBatchWindowShown(std::weak_ptr<BatchWindow> w) {
    if (!g_current)
        return false;
    g_current->windowShown(std::move(w));
    return true;
}

void WindowBatch::windowShown(std::weak_ptr<BatchWindow> w) {
    m_last = std::move(w);
    m_pacer.windowShown();
    m_sinceLast.start();
}

bool WindowBatch::focusReached(const BatchWindow &w) const {
    QWidget *widget = w.batchWidget();
    return m_focus && widget && m_focus->reached(widget->winId());
}

LastWindowState WindowBatch::lastState(const BatchWindow &w) const {
    return {.closed = w.batchClosed(), .onScreen = w.batchOnScreen(), .focused = focusReached(w)};
}

void WindowBatch::beforeNextWindow() {
    const std::shared_ptr<BatchWindow> last = m_last.lock();
    if (!last)
        return;
    m_pacer.beginWait();
    const auto waiting = [&] { return m_pacer.waiting(lastState(*last), m_sinceLast.elapsed()); };
    if (waiting()) {
        // The user may stop the batch through its progress, and nothing
        // else.
        const QEventLoop::ProcessEventsFlags flags = QApplication::activeModalWidget()
                                                         ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents;
        // Wakes the wait below now and then: the window system's events
        // alone need not come.
        QTimer tick;
        tick.start(5);
        while (waiting())
            QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    }
    m_pacer.endWait(lastState(*last));
}

} // namespace platform
