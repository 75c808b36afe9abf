// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Between cases of a window test: close every window, as the framework alone
// can (suites below the application include this rather than TestSession.h).

#include "platform/window/Window.h"

#include <QCoreApplication>

inline void closeAllWindows() {
    for (const auto &w : platform::Window::openWindows())
        w->close();
    // Closed windows are released from the event loop; let that happen
    // before the application object goes.
    QCoreApplication::processEvents();
}
