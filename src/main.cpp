// SPDX-License-Identifier: GPL-3.0-or-later
// The process entry point: start-up, the event loop, and the release of the
// long-lived objects once the loop has ended.

#include "platform/application/Main.h"
#include "app/App.h"

int main(int argc, char **argv) {
    return platform::runApplication(argc, argv, _Startup, _Shutdown);
}
