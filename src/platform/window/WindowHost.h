// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window core tells the layers above it, and asks of them, without
// knowing them: the application and its menu bar answer through one host
// that they install. Arrows point down: the window core declares, the
// application implements.

#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

namespace platform {

class MenuItem;

// A menu command's handler; true where it handled the command.
using MenuHandler = std::function<bool()>;

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // A window has opened or closed.
    virtual void windowsChanged() = 0;
    // The menu bar to put inside a new window's top-level widget; nullptr
    // for none.
    virtual QMenuBar *createMenuBar(QWidget *window) = 0;
    // The menu item of that name; nullptr where there is none.
    virtual MenuItem *menuItem(const QString &name) = 0;
};

// Installs host (not owned); nullptr: none, and windows have no menus.
void setWindowHost(WindowHost *host);
WindowHost *windowHost();

// Opens the first menu of bar, as F10 does; false where it has none.
bool openFirstMenu(QMenuBar *bar);

} // namespace platform
