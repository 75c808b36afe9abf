// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowBatch.h"

#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

WindowBatch *g_current = nullptr;

} // namespace

BatchPacing xwaylandPacing() {
    return {.freeWindows = 10, .intervalMs = 50, .showTimeoutMs = 2000, .waitForShow = true};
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

WindowBatch::WindowBatch(const BatchPacing &pacing) : m_pacing(pacing), m_outer(g_current) {
    g_current = this;
}

WindowBatch::~WindowBatch() {
    g_current = m_outer;
    // One request for the keyboard, for the window the user saw open last.
    if (const std::shared_ptr<Window> last = m_last.lock())
        last->requestFront();
}

WindowBatch *WindowBatch::current() {
    return g_current;
}

void WindowBatch::windowShown(Window &w) {
    m_last = w.weak_from_this();
    ++m_opened;
    m_sinceLast.start();
}

void WindowBatch::beforeNextWindow() {
    const std::shared_ptr<Window> last = m_last.lock();
    if (!last)
        return;
    const bool paced = m_opened >= m_pacing.freeWindows && m_pacing.intervalMs > 0;
    // A compositor that is slow to show windows is slow to take their
    // pictures too: the pause grows with the time the last window took.
    qint64 shownAfter = -1;
    const auto waiting = [&] {
        if (last->isClosed())
            return false;
        if (m_pacing.waitForShow && !last->hasBeenShownOnScreen() &&
            m_sinceLast.elapsed() < m_pacing.showTimeoutMs)
            return true;
        if (shownAfter < 0)
            shownAfter = m_sinceLast.elapsed();
        return paced &&
               m_sinceLast.elapsed() < std::max<qint64>(m_pacing.intervalMs, 2 * shownAfter);
    };
    if (!waiting())
        return;
    // The user may stop the batch through its progress, and nothing else.
    const QEventLoop::ProcessEventsFlags flags = QApplication::activeModalWidget()
                                                     ? QEventLoop::AllEvents
                                                     : QEventLoop::ExcludeUserInputEvents;
    // Wakes the wait below now and then: the window system's events alone
    // need not come.
    QTimer tick;
    tick.start(5);
    while (waiting())
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
}

} // namespace platform
