// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Natively on Wayland Qt before 6.8 takes the compositor's answer to a
// window's last picture ("frame done") on a thread of its own, and frees that
// answer's handle there without a lock; hiding or deleting the window frees
// the same handle on the main thread. When the two meet, the handle is freed
// twice and the program ends inside the Wayland library
// ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed"). A window that
// goes while no answer is outstanding is safe, so the windows that go just
// after they were painted (a batch's progress, dialogs closed by a key, menus
// closed on the item just highlighted) wait for that answer before they go.
//
// Qt 6.4.2 (Debian 12) has the fault: its QWaylandWindow::handleFrameCallback()
// runs after the listener has destroyed the callback unlocked. Qt 6.8.2
// (Debian 13) has not: its qwaylandwindow.cpp takes mFrameSyncMutex in
// handleFrameCallback(wl_callback *) and leaves a callback that hiding has
// freed already alone, and hiding frees it under the same lock
// (resetFrameCallback); the Debian 13 library exports exactly that
// handleFrameCallback(wl_callback *). The change came with Qt's review 445585
// (November 2022); 6.5 to 6.7 were not checked, so the wait runs on every Qt
// before 6.8 and nowhere from 6.8 on.

#include <QtGlobal>

class QWidget;

namespace platform {

// Waits until the compositor has answered the last picture of the top-level
// `window`, painting nothing new meanwhile; the caller hides or deletes the
// window right after. Returns at once from Qt 6.8 on, off Wayland or for a
// hidden window, and waits at most `timeoutMs` for a compositor that does not
// answer. User input waits meanwhile.
void awaitLastFrame(QWidget *window, int timeoutMs = 500);

// For a top-level widget's setVisible override, before its base class's:
// waits as above where the window is to be hidden, and returns whether the
// window is still there to be shown or hidden.
bool readyForVisible(QWidget *window, bool visible);

// The one place where the program's dialogs, popups and progresses get the
// wait: each is a WaitsForLastFrame<its Qt class>. (Hiding has no event
// before the window goes, so no event filter could wait in time.) From Qt
// 6.8 on it adds nothing.
template <class Base> class WaitsForLastFrame : public Base {
public:
    using Base::Base;

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    void setVisible(bool visible) override {
        if (readyForVisible(this, visible))
            Base::setVisible(visible);
    }
#endif
};

} // namespace platform
