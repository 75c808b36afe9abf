#pragma once
// The process entry: the one place that creates the Qt application object,
// so that the program's own entry point needs no widget headers.

namespace platform {

// Creates the Qt application (it keeps running with no window open), runs
// startup once, then the application's event loop until it quits. shutdown,
// when given, runs after the loop has ended but while the toolkit still
// exists, so that windows and menus can be released safely. Returns the
// loop's exit code.
int runApplication(int argc, char **argv, void (*startup)(), void (*shutdown)() = nullptr);

} // namespace platform
