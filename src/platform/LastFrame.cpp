// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LastFrame.h"

#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// The toolkit delivers a window's update request only once no answer to its
// last picture is outstanding: the answer's handle is then freed and
// forgotten. The request is caught, not passed on, since passing it on would
// paint the window again and ask for another answer.
class UpdateRequestCatcher : public QObject {
public:
    bool caught() const { return m_caught; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::UpdateRequest) {
            m_caught = true;
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool m_caught = false;
};

} // namespace

void awaitLastFrame(QWidget *window, int timeoutMs) {
    if (!window || windowSystem() != WindowSystem::Wayland || !window->isVisible())
        return;
    QPointer<QWindow> handle = window->windowHandle();
    if (!handle)
        return;
    QPointer<QWidget> guard = window;
    const bool updates = window->updatesEnabled();
    window->setUpdatesEnabled(false);
    UpdateRequestCatcher catcher;
    handle->installEventFilter(&catcher);
    handle->requestUpdate();
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait below now and then: the answer may never come.
    QTimer tick;
    tick.start(5);
    while (!catcher.caught() && guard && handle && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    if (handle)
        handle->removeEventFilter(&catcher);
    // What this asks to repaint waits for the event loop, after the caller
    // has hidden the window.
    if (guard)
        guard->setUpdatesEnabled(updates);
}

} // namespace platform
