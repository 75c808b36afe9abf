// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the platform's window core. It must not build on the
// controls, and must build once klano_platform_window is added
// (check.cmake).

#include "platform/window/Window.h"

int main() {
    return platform::Window::frontWindow() ? 1 : 0;
}
