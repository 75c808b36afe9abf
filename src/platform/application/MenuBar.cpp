// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application/MenuBar.h"

#include "platform/application/Application.h"
#include "platform/window/Window.h"
#include "platform/windowsystem/LastFrame.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <algorithm>

namespace platform {

namespace {
MenuBar *g_current = nullptr;

// Pressing or letting go of the option key (Alt) while a menu is open runs
// the enabling pass again, so that items with an option variant show it at
// once ("Alle Schließen"). Qt would close the menu on Alt, and window
// managers take Alt with a click for moving windows: this is the way to see
// and choose those variants with the mouse.
class OptionKeyInMenu : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Alt) {
                if (auto *bar = MenuBar::current())
                    bar->runEnablingPass();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }
};

// A menu in a menu bar opens with Alt and its first letter ("Ablage" with
// Alt+A), the keyboard's way into the menus beside F10.
QString menuTitle(const QString &shown) {
    return QLatin1Char('&') + shown;
}

// Qt's own key code for the one character after the modifiers.
Qt::Key keyFor(QChar c) {
    const QChar u = c.toUpper();
    return static_cast<Qt::Key>(u.unicode());
}
} // namespace

QList<QKeySequence> parseShortcutText(const QString &text) {
    if (text.isEmpty())
        return {};
    Qt::KeyboardModifiers mods;
    qsizetype i = 0;
    for (;;) {
        auto modifierAt = [&](QLatin1String word) {
            return text.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                   i + word.size() < text.size() &&
                   (text[i + word.size()] == u'+' || text[i + word.size()] == u'-') &&
                   i + word.size() + 1 < text.size();
        };
        if (modifierAt(QLatin1String("Cmd"))) {
            mods |= Qt::ControlModifier;
            i += 4;
        } else if (modifierAt(QLatin1String("Alt"))) {
            mods |= Qt::AltModifier;
            i += 4;
        } else {
            break;
        }
    }
    if (text.size() - i != 1)
        return {};
    const Qt::Key key = keyFor(text[i]);
    QList<QKeySequence> seqs{QKeySequence(QKeyCombination(mods, key))};
    // Where "+" needs Shift (US layout: Shift+=) the key event carries Shift;
    // the keypad plus carries the keypad modifier. Both are the plus key.
    if (key == Qt::Key_Plus) {
        seqs.append(QKeySequence(QKeyCombination(mods | Qt::ShiftModifier, key)));
        seqs.append(QKeySequence(QKeyCombination(mods | Qt::KeypadModifier, key)));
    }
    return seqs;
}

MenuItem::MenuItem(MenuItemKind kind, const QString &name) : m_kind(kind), m_name(name) {
    m_action = new QAction();
    m_action->setObjectName(name);
    if (kind == MenuItemKind::Quit)
        m_action->setMenuRole(QAction::QuitRole);
    else if (kind == MenuItemKind::ApplicationMenu)
        m_action->setMenuRole(QAction::ApplicationSpecificRole);
    else
        m_action->setMenuRole(QAction::NoRole);
    // A shortcut fires wherever focus is inside one of our windows.
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    QAction *action = m_action;
    QObject::connect(m_action, &QAction::triggered, m_action,
                     [action, name = m_name](bool checked) {
                         // Qt flips a checkable action before it reports the trigger; our
                         // check marks belong to the handlers, so undo that flip first.
                         if (action->isCheckable()) {
                             QSignalBlocker block(action);
                             action->setChecked(!checked);
                         }
                         if (auto *app = Application::instance())
                             app->routeMenuCommand(name);
                     });
}

MenuItem::~MenuItem() {
    m_children.clear();
    delete m_menu;
    delete m_action;
}

void MenuItem::setCaption(const QString &caption) {
    m_caption = caption;
    m_action->setSeparator(caption == QLatin1String("-"));
    QString shown = caption;
    shown.replace(u'&', QLatin1String("&&")); // no accidental mnemonics
    if (m_menu) {
        m_action->setText(menuTitle(shown));
        m_menu->setTitle(menuTitle(shown));
        for (const QPointer<QMenu> &own : m_windowMenus)
            if (own)
                own->setTitle(menuTitle(shown));
        return;
    }
    // Some styles draw a separator's text beside its line; a separator shows
    // none.
    m_action->setText(m_action->isSeparator() ? QString() : shown);
}

void MenuItem::setShortcutText(const QString &text) {
    m_shortcut = text;
    m_action->setShortcuts(parseShortcutText(text));
}

bool MenuItem::isEnabled() const {
    return m_action->isEnabled();
}
void MenuItem::setEnabled(bool on) {
    m_action->setEnabled(on);
}
bool MenuItem::isChecked() const {
    return m_action->isChecked();
}

void MenuItem::setChecked(bool on) {
    if (on)
        m_action->setCheckable(true);
    m_action->setChecked(on);
}

namespace {

// A menu waits for its last picture where the toolkit needs that
// (LastFrame.h): the item chosen was highlighted just before.
using Menu = WaitsForLastFrame<QMenu>;

// Before a menu opens, its items are enabled for the window in front; Alt
// while it is open shows the option variants.
void watchMenu(QMenu *menu) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [] {
        if (auto *bar = MenuBar::current())
            bar->runEnablingPass();
    });
    menu->installEventFilter(new OptionKeyInMenu(menu));
}

} // namespace

QMenu *MenuItem::menu() {
    if (!m_menu) {
        m_menu = new Menu();
        m_action->setMenu(m_menu);
        setCaption(m_caption);
        watchMenu(m_menu);
    }
    return m_menu;
}

QMenu *MenuItem::createWindowMenu(QWidget *parent) {
    auto *own = new Menu(parent);
    own->setObjectName(m_name);
    own->setTitle(menu()->title());
    own->addActions(menu()->actions());
    watchMenu(own);
    m_windowMenus.erase(std::remove(m_windowMenus.begin(), m_windowMenus.end(), nullptr),
                        m_windowMenus.end());
    m_windowMenus.emplace_back(own);
    return own;
}

void MenuItem::append(std::unique_ptr<MenuItem> child) {
    menu()->addAction(child->action());
    for (const QPointer<QMenu> &own : m_windowMenus)
        if (own)
            own->addAction(child->action());
    m_children.push_back(std::move(child));
}

MenuItem *MenuItem::childNamed(const QString &name) const {
    for (const auto &c : m_children)
        if (c->name() == name)
            return c.get();
    return nullptr;
}

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() {
    if (g_current == this)
        g_current = nullptr;
}

void MenuBar::append(std::unique_ptr<MenuItem> menu) {
    menu->menu();
    m_menus.push_back(std::move(menu));
}

MenuItem *MenuBar::menuNamed(const QString &name) const {
    for (const auto &m : m_menus)
        if (m->name() == name)
            return m.get();
    return nullptr;
}

MenuItem *MenuBar::find(const QString &name) const {
    MenuItem *found = nullptr;
    forEach([&](MenuItem &item) {
        if (!found && item.name() == name)
            found = &item;
    });
    return found;
}

// A bar that showed the bar's own menus would be their parent to assistive
// technology in every window, and Qt names the first window's bar as that
// parent: each bar gets menus of its own, holding the same item actions, so
// every item still exists once with one shortcut.
QMenuBar *MenuBar::createWidgetBar(QWidget *parent) {
    auto *bar = new QMenuBar(parent);
    for (const auto &m : m_menus)
        bar->addMenu(m->createWindowMenu(bar));
    return bar;
}

void MenuBar::runEnablingPass() {
    Application *app = Application::instance();
    Window *front = Window::frontWindow();
    forEach([&](MenuItem &item) {
        if (!item.children().empty() || item.isSeparator())
            return;
        bool on = false;
        if (item.kind() == MenuItemKind::Quit)
            on = true;
        else if (item.autoEnable())
            on = (front && front->hasMenuHandler(item.name())) ||
                 (app && app->hasMenuHandler(item.name()));
        item.setEnabled(on);
    });
    if (app)
        app->Event_EnableMenuItems();
    if (front)
        front->Event_EnableMenuItems();
}

MenuBar *MenuBar::current() {
    return g_current;
}
void MenuBar::setCurrent(MenuBar *bar) {
    g_current = bar;
    installApplicationWindowHost();
}

} // namespace platform
