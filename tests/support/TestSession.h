#pragma once
// What every window test does around its cases: start the application object
// as the entry point does (without its event loop), and close every window
// between cases.

#include "app/App.h"
#include "platform/Window.h"

#include <QCoreApplication>

// The application object with its menu bar and handlers, after its open
// event: Rand is 32.
inline void startTestApplication() {
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    App()->Event_Open();
}

inline void closeAllWindows() {
    for (const auto &w : platform::Window::openWindows())
        w->close();
    // Closed windows are released from the event loop; let that happen
    // before the application object goes.
    QCoreApplication::processEvents();
}
