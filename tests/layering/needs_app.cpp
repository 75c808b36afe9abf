// SPDX-License-Identifier: GPL-3.0-or-later
// A file that needs the application object. It must not build on any window
// library below the application, and must build once klano_app is added
// (check.cmake).

#include "app/App.h"

int main() {
    return App() ? 1 : 0;
}
