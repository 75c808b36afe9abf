// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Natively on Wayland the toolkit (Qt 6.4) takes the compositor's answer to
// a window's last picture ("frame done") on a thread of its own, and frees
// that answer's handle there without a lock; hiding or deleting the window
// frees the same handle on the main thread. When the two meet, the handle is
// freed twice and the program ends inside the Wayland library
// ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed"). A window that
// goes while no answer is outstanding is safe, so the windows that go just
// after they were painted (a batch's progress, dialogs closed by a key, menus
// closed on the item just highlighted) wait for that answer before they go.

class QWidget;

namespace platform {

// Waits until the compositor has answered the last picture of the top-level
// `window`, painting nothing new meanwhile; the caller hides or deletes the
// window right after. Returns at once off Wayland or for a hidden window,
// and waits at most `timeoutMs` for a compositor that does not answer. User
// input waits meanwhile.
void awaitLastFrame(QWidget *window, int timeoutMs = 500);

// For a top-level widget's setVisible override, before its base class's:
// waits as above where the window is to be hidden, and returns whether the
// window is still there to be shown or hidden.
bool readyForVisible(QWidget *window, bool visible);

} // namespace platform
