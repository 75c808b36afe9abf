// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the platform's controls. It must not build on the
// desktop services, and must build once klano_platform_controls is added
// (check.cmake).

#include "platform/controls/Graphics.h"

int main() {
    return sizeof(platform::Graphics) > 0 ? 0 : 1;
}
