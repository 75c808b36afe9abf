// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window test does around its cases: start the application object
// as the entry point does (without its event loop), and close every window
// between cases.

#include "CloseWindows.h"
#include "app/App.h"

// The application object with its menu bar and handlers, after its open
// event: Rand is 32.
inline void startTestApplication() {
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    App()->Event_Open();
}
