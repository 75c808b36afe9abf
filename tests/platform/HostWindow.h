// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bare window of 640 x 478 for the control suites to put controls on.

#include "platform/window/Window.h"

#include <memory>

class Host : public platform::Window {
public:
    Host() : platform::Window(settings()) {}
    static platform::WindowSettings settings() {
        platform::WindowSettings s;
        s.title = QStringLiteral("Host");
        s.contentSize = QSize(640, 478);
        return s;
    }
};

inline std::shared_ptr<Host> makeHost() {
    auto w = std::make_shared<Host>();
    platform::Window::registerWindow(w);
    return w;
}
