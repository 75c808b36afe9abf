// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the platform's application layer (its menu bar). It must
// not build on the window core, and must build once
// klano_platform_application is added (check.cmake).

#include "platform/application/MenuBar.h"

int main() {
    return platform::MenuBar::current() ? 1 : 0;
}
