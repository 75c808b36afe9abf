// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the platform's window-system layer. It must not build
// on the accessibility layer beside it, and must build once
// klano_platform_windowsystem is added (check.cmake).

#include "platform/windowsystem/WindowSystem.h"

int main() {
    return platform::windowSystem() == platform::WindowSystem::Other ? 0 : 1;
}
