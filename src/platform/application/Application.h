// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: runs the event loop, raises the application's
// events and routes menu commands to the front window, else to itself.

#include "platform/window/WindowHost.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class MenuBar;
class Window;

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    static Application *instance();

    virtual void Event_Open() {}
    virtual void Event_NewDocument() {}
    virtual void Event_EnableMenuItems() {}

    void setMenuBar(MenuBar *bar); // not owned
    MenuBar *menuBar() const { return m_menuBar; }

    void AddMenuHandler(const QString &itemName, MenuHandler handler);
    bool hasMenuHandler(const QString &itemName) const;
    // Runs the application's handler; false when none is bound.
    bool callMenuHandler(const QString &itemName);

    // Routes a chosen item: the quit item quits; otherwise the front window's
    // handler for the name runs, else the application's. Returns the
    // handler's result, false when nobody handles the item.
    bool routeMenuCommand(const QString &itemName);

    // Raises Event_Open, then Event_NewDocument, from inside the event loop;
    // runs the loop until quit() and returns its exit code.
    int run();
    // Closes every open window (their close handling runs) and ends the loop.
    void quit();

    // Called by the window list when a window opens or closes: where menus sit
    // inside windows, a small menu window keeps the menus reachable while no
    // window is open.
    void windowsChanged();
    // The text that menu window shows below its menus (plain text), telling
    // the user what to do next. Set before it first shows.
    void setIdleHint(const QString &text) { m_idleHint = text; }
    const QString &idleHint() const { return m_idleHint; }

private:
    bool m_running = false;
    bool m_quitting = false;
    class MenuHost;
    std::unique_ptr<MenuHost> m_menuHost;
    MenuBar *m_menuBar = nullptr;
    std::map<QString, MenuHandler> m_handlers;
    QString m_idleHint;
};

// Installs, once, the application's answers to the window core (its menu
// bar, the windows-changed hook): called as the application object or the
// menu bar comes.
void installApplicationWindowHost();

} // namespace platform
