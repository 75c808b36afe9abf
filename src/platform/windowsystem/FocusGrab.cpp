// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowsystem/FocusGrab.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>

#ifdef KLANO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace platform {

// Follows a keyboard hold from the focus-out that begins it to the focus-in that ends it. Where
// the build has XCB, watchFocusGrabs installs a native event filter that translates X focus events
// with modeOf and feeds them to the one FocusGrabs record. The record holds two window ids, 0
// meaning none, and takeBackFromGrab hands the result out once.
void FocusGrabs::focusOut(quintptr window, FocusMode mode) {
    m_backFromGrab = 0;
    if (mode == FocusMode::Grab)
        m_lostToGrab = window;
    else if (window == m_lostToGrab)
        m_lostToGrab = 0; // the focus went on somewhere else
}

void FocusGrabs::focusIn(quintptr window, FocusMode mode) {
    // Must read m_lostToGrab before the next line clears it. Focus-out of window 7 with Grab, then
    // focus-in to 7 with Ungrab, stores 7 here; a focus-in to window 9 in between clears the mark,
    // so 7 would then store 0.
    m_backFromGrab = mode == FocusMode::Ungrab && window == m_lostToGrab ? window : 0;
    m_lostToGrab = 0;
}

bool FocusGrabs::takeBackFromGrab(quintptr window) {
    // Without the test for 0, asking about window 0 would match the empty record and return true.
    const bool back = window != 0 && window == m_backFromGrab;
    if (back)
        m_backFromGrab = 0;
    return back;
}

FocusGrabs &focusGrabs() {
    static FocusGrabs grabs;
    return grabs;
}

namespace {

#if defined(KLANO_HAVE_XCB)
FocusMode modeOf(uint8_t mode) {
    switch (mode) {
    case XCB_NOTIFY_MODE_GRAB:
        return FocusMode::Grab;
    case XCB_NOTIFY_MODE_UNGRAB:
        return FocusMode::Ungrab;
    case XCB_NOTIFY_MODE_WHILE_GRABBED:
        return FocusMode::WhileGrabbed;
    default:
        return FocusMode::Normal;
    }
}

// Sees the focus events before the toolkit handles them, and lets them on.
class FocusEventWatcher : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event that another client sent; masking it off lets both kinds
        // compare equal to the type.
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
            return false;
        // Focus-in and focus-out events share their layout.
        const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
        // Sent only because the pointer is over the window; the toolkit
        // passes them over too.
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        if (type == XCB_FOCUS_IN)
            focusGrabs().focusIn(focus->event, modeOf(focus->mode));
        else
            focusGrabs().focusOut(focus->event, modeOf(focus->mode));
        return false;
    }
};
#endif

} // namespace

void watchFocusGrabs() {
#if defined(KLANO_HAVE_XCB)
    auto *app = QCoreApplication::instance();
    // The QPointer goes null when the application object is destroyed, so a later one gets the
    // filter too, while a repeated call for the same one does nothing.
    static QPointer<QCoreApplication> watched;
    if (!app || watched == app)
        return;
    watched = app;
    static FocusEventWatcher watcher;
    app->installNativeEventFilter(&watcher);
#endif
}

} // namespace platform
