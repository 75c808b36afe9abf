// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Telling a window manager's passing hold on the keyboard from the user
// turning to another window. While the user moves or resizes a window by
// its frame, or has its window menu open, the window manager holds the
// keyboard: the window loses the focus for that while and gets it back when
// the hold ends. The toolkit reports both as a deactivation and an
// activation; only the focus events themselves say which it was.

#include <QtGlobal>

namespace platform {

enum class FocusMode {
    Normal,       // the focus moved
    Grab,         // a hold on the keyboard began
    Ungrab,       // it ended
    WhileGrabbed, // the focus moved during a hold
};

class FocusGrabs {
public:
    void focusOut(quintptr window, FocusMode mode);
    void focusIn(quintptr window, FocusMode mode);
    // Whether the window's last focus change was getting the focus back as
    // the hold that took it away ended, with the focus nowhere else
    // meanwhile. Asking forgets it.
    bool takeBackFromGrab(quintptr window);

private:
    quintptr m_lostToGrab = 0;
    quintptr m_backFromGrab = 0;
};

// The program's one record, fed from the X server's focus events once
// watchFocusGrabs has run (elsewhere nothing feeds it, and no window is ever
// back from a hold).
FocusGrabs &focusGrabs();
void watchFocusGrabs();

} // namespace platform
