// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowsystem/Activation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace platform {

bool activateBeforeGoingOn(QWidget *window, int timeoutMs) {
    if (!window)
        return false;
    window = window->window();
    if (window->isActiveWindow())
        return true;
    window->activateWindow();
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait below now and then: the window system need not answer.
    QTimer tick;
    tick.start(5);
    while (!window->isActiveWindow() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    return window->isActiveWindow();
}

} // namespace platform
