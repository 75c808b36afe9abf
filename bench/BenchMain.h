// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry point every benchmark program shares: the toolkit runs headless
// unless told otherwise, the application object is set up as at start-up,
// and every window is closed and released before the toolkit goes.

#include "app/App.h"
#include "platform/application/Main.h"
#include "platform/window/Window.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

inline int runBenchmarks(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Toolkit toolkit(argc, argv);
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    App()->Event_Open();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &w : platform::Window::openWindows())
        w->close();
    QCoreApplication::processEvents();
    _Shutdown();
    return 0;
}

#define KLANO_BENCHMARK_MAIN()                                                                     \
    int main(int argc, char **argv) {                                                              \
        return runBenchmarks(argc, argv);                                                          \
    }
