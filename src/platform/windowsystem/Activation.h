// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Making a window the active one before the code that asked goes on.

class QWidget;

namespace platform {

// Asks the window system to activate the top-level `window` and handles its
// events (none of the user's) until the toolkit counts the window as active,
// for at most `timeoutMs`. Returns whether it is active. The request alone
// is answered later, from the event loop, so a widget of the window given
// the focus right after it would not yet have it.
bool activateBeforeGoingOn(QWidget *window, int timeoutMs = 200);

} // namespace platform
