// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowsystem/LastFrame.h"

#include "platform/windowsystem/WindowSystem.h"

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

// The toolkit delivers a window's update request once no answer to its last
// picture is outstanding: the answer's handle is then freed and forgotten.
// The request is caught, not passed on, since passing it on would paint the
// window again and ask for another answer.
class UpdateRequestCatcher : public QObject {
public:
    int caught() const { return m_caught; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::UpdateRequest) {
            ++m_caught;
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    int m_caught = 0;
};

} // namespace

void awaitLastFrame(QWidget *window, int timeoutMs) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    Q_UNUSED(window);
    Q_UNUSED(timeoutMs);
    return;
#else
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
    QElapsedTimer waited;
    waited.start();
    // Wakes the waits below now and then: the answer may never come.
    QTimer tick;
    tick.start(5);
    // The answer to the picture before the last one, taken just before the
    // last one was sent, delivers a request too, which says nothing about
    // the last one: a second request is delivered only once that has been
    // answered as well, since nothing is painted meanwhile.
    for (int requests = 1; requests <= 2 && guard && handle; ++requests) {
        handle->requestUpdate();
        while (catcher.caught() < requests && guard && handle && waited.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    if (handle)
        handle->removeEventFilter(&catcher);
    // What this asks to repaint waits for the event loop, after the caller
    // has hidden the window.
    if (guard)
        guard->setUpdatesEnabled(updates);
#endif
}

bool readyForVisible(QWidget *window, bool visible) {
    if (visible || !window->isVisible())
        return true;
    const QPointer<QWidget> guard = window;
    awaitLastFrame(window);
    return !guard.isNull();
}

} // namespace platform
