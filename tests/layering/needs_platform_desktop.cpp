// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the platform's desktop services. It must not build on
// the accessibility or the window-system layer, and must build once
// klano_platform_desktop is added (check.cmake).

#include "platform/desktop/Desktop.h"

int main() {
    platform::setDesktop(nullptr);
    return 0;
}
