// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the platform's accessibility layer. It must not build
// on the window-system layer beside it, and must build once
// klano_platform_accessibility is added (check.cmake).

#include "platform/accessibility/Accessible.h"

int main() {
    platform::installAccessibleRoles();
    return 0;
}
