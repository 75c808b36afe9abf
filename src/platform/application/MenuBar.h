// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one menu bar of the program. Each item owns one QAction, and every
// window shows those same actions, so caption, shortcut, enabled state and
// check mark are shared by construction. Each window's bar holds menus of its
// own around them, so that a screen reader or magnifier finds each menu in
// the window it belongs to.

#include "platform/window/WindowHost.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

enum class MenuItemKind { Plain, ApplicationMenu, Quit };

// "Cmd" is Ctrl (Command on a Mac), "Alt" is Alt (Option); "+" and "-" both
// separate. "Cmd++" is Ctrl with the plus key. Empty text: no shortcut.
// Every key sequence that should fire the shortcut is returned, so that a
// plus typed with Shift or on the keypad counts as the plus key.
QList<QKeySequence> parseShortcutText(const QString &text);

class MenuItem {
public:
    MenuItem(MenuItemKind kind, const QString &name);
    ~MenuItem();
    MenuItem(const MenuItem &) = delete;
    MenuItem &operator=(const MenuItem &) = delete;

    const QString &name() const { return m_name; }
    MenuItemKind kind() const { return m_kind; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption); // "-" makes a separator
    bool isSeparator() const { return m_caption == QLatin1String("-"); }
    QString shortcutText() const { return m_shortcut; }
    void setShortcutText(const QString &text);
    bool autoEnable() const { return m_autoEnable; }
    void setAutoEnable(bool on) { m_autoEnable = on; }
    bool isEnabled() const;
    void setEnabled(bool on);
    bool isChecked() const;
    void setChecked(bool on);

    // A menu is an item with children.
    void append(std::unique_ptr<MenuItem> child);
    const std::vector<std::unique_ptr<MenuItem>> &children() const { return m_children; }
    MenuItem *childNamed(const QString &name) const; // direct children only

    QAction *action() const { return m_action; }
    // The menu's entries, created on first use, for items that are menus:
    // the bar's own, which no window shows.
    QMenu *menu();
    // A menu of the same entries (the same actions) for a window's bar,
    // owned by parent.
    QMenu *createWindowMenu(QWidget *parent);

private:
    MenuItemKind m_kind;
    QString m_name;
    QString m_caption;
    QString m_shortcut;
    bool m_autoEnable = false;
    QAction *m_action = nullptr;
    QMenu *m_menu = nullptr;
    std::vector<QPointer<QMenu>> m_windowMenus;
    std::vector<std::unique_ptr<MenuItem>> m_children;
};

class MenuBar {
public:
    MenuBar();
    virtual ~MenuBar();
    MenuBar(const MenuBar &) = delete;
    MenuBar &operator=(const MenuBar &) = delete;

    void append(std::unique_ptr<MenuItem> menu);
    const std::vector<std::unique_ptr<MenuItem>> &menus() const { return m_menus; }
    MenuItem *menuNamed(const QString &name) const; // the bar's own children
    // Finds an item by name anywhere in the tree; nullptr when none has it.
    MenuItem *find(const QString &name) const;
    // Visits every item of the tree, menus first, then their entries.
    template <class F> void forEach(F &&f) const {
        for (const auto &m : m_menus) {
            f(*m);
            for (const auto &c : m->children())
                f(*c);
        }
    }

    // A QMenuBar showing the shared items in menus of its own, for a window
    // that carries its own bar.
    QMenuBar *createWidgetBar(QWidget *parent);

    // Enabling pass: every item with a handler bound in the current situation
    // (front window, else application) starts enabled, the others disabled,
    // the quit item always enabled; then the application's and the front
    // window's menu-enabling events run.
    void runEnablingPass();

    // The bar installed by the application; nullptr before.
    static MenuBar *current();
    static void setCurrent(MenuBar *bar);

private:
    std::vector<std::unique_ptr<MenuItem>> m_menus;
};

} // namespace platform
