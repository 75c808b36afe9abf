// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the instrument window. It must not build on the
// spectrum window's library, which lies below it, and must build once
// klano_instrument is added (check.cmake).

#include "instrument/InstrWindow.h"

int main() {
    return InstrWindow::kMaxWindowsUnasked > 0 ? 0 : 1;
}
