// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/Menu1.h"

#include <memory>

using platform::MenuItem;
using platform::MenuItemKind;

namespace {

// The one slot that instance() fills and release() empties. As a function-local static it is
// constructed on first use, and after release() it is merely empty, so a later instance() builds a
// new bar.
std::unique_ptr<Menu1> &theBar() {
    static std::unique_ptr<Menu1> bar;
    return bar;
}

// One row of a menu table. The strings are UTF-8 literals; name is the key by which the accessors
// look an item up, caption is what the user sees.
struct Entry {
    MenuItemKind kind;
    const char *name;
    const char *caption;
    // nullptr: the item gets no shortcut text at all (separators).
    const char *shortcut;
};

// Creates the menu itself and appends it to the bar.
void addMenu(Menu1 &bar, const char *name, const char *caption) {
    auto menu = std::make_unique<MenuItem>(MenuItemKind::Plain, QString::fromUtf8(name));
    menu->setAutoEnable(true);
    menu->setCaption(QString::fromUtf8(caption));
    menu->setShortcutText(QString());
    bar.append(std::move(menu));
}

// Creates each entry and appends it to the menu of that name among the bar's
// own menus.
template <std::size_t N>
void addEntries(Menu1 &bar, const char *menuName, const Entry (&entries)[N]) {
    // Needs addMenu to have run with the same menuName, since the menu found by that name is used
    // at once. Rows are appended in table order.
    for (const Entry &e : entries) {
        auto item = std::make_unique<MenuItem>(e.kind, QString::fromUtf8(e.name));
        item->setAutoEnable(true);
        item->setCaption(QString::fromUtf8(e.caption));
        // Three cases: "Cmd+O" is set as the text, "" (as for EditClear) sets an empty text, and
        // nullptr skips the call.
        if (e.shortcut)
            item->setShortcutText(QString::fromUtf8(e.shortcut));
        bar.menuNamed(QString::fromUtf8(menuName))->append(std::move(item));
    }
}

} // namespace

Menu1 &Menu1::instance() {
    auto &bar = theBar();
    if (!bar) {
        // Plain new, because the constructor is private and std::make_unique could not reach it.
        bar.reset(new Menu1());
        // Runs after the slot is filled, so a call to instance() during the build returns this
        // same bar instead of starting a second one.
        bar->Constructor();
    }
    return *bar;
}

void Menu1::release() {
    auto &bar = theBar();
    // The current bar is a plain pointer, so it is cleared before the object goes; otherwise the
    // enabling pass could reach a deleted bar. A different current bar is left alone.
    if (bar && platform::MenuBar::current() == bar.get())
        platform::MenuBar::setCurrent(nullptr);
    bar.reset();
}

// The order of the calls is the order in which the menus are appended to the bar.
void Menu1::Constructor() {
    Untitled1();
    Untitled2();
}

// The quit entry is recognised by its kind when a command is routed, not by its name or caption.
// The separators carry distinct names so that each accessor can ask for its own.
void Menu1::Untitled1() {
    addMenu(*this, "FileMenu", "Ablage");
    static const Entry kEntries[] = {
        {MenuItemKind::Plain, "AblageÖffnen", "Öffnen", "Cmd+O"},
        {MenuItemKind::Plain, "AblageSchließen", "Schließen", "Cmd+W"},
        {MenuItemKind::Plain, "UntitledSeparator0", "-", nullptr},
        {MenuItemKind::Quit, "FileQuit", "Beenden", "Cmd+Q"},
        {MenuItemKind::Plain, "UntitledSeparator", "-", nullptr},
        {MenuItemKind::ApplicationMenu, "Ueber", "Über KLANO Reader", ""},
        {MenuItemKind::ApplicationMenu, "UntitledSeparator3", "-", nullptr},
    };
    addEntries(*this, "FileMenu", kEntries);
}

void Menu1::Untitled2() {
    addMenu(*this, "UntitledMenu0", "Bearbeiten");
    static const Entry kEntries[] = {
        {MenuItemKind::Plain, "EditUndo", "Rückgängig", "Cmd+Z"},
        {MenuItemKind::Plain, "UntitledSeparator1", "-", nullptr},
        {MenuItemKind::Plain, "EditCut", "Ausschneiden", "Cmd+X"},
        {MenuItemKind::Plain, "EditCopy", "Kopieren", "Cmd+C"},
        {MenuItemKind::Plain, "EditPaste", "Einfügen", "Cmd+V"},
        {MenuItemKind::Plain, "EditClear", "Löschen", ""},
        {MenuItemKind::Plain, "UntitledSeparator2", "-", nullptr},
        {MenuItemKind::Plain, "BearbeitenPhase", "Phase", "Cmd+P"},
        {MenuItemKind::Plain, "BearbeitendB", "+20 dB", "Cmd++"},
        {MenuItemKind::Plain, "BearbeitenFein", "Breit", "Cmd+F"},
    };
    addEntries(*this, "UntitledMenu0", kEntries);
}

namespace {
// Goes through instance(), so an accessor called before the bar exists builds it, and one called
// after release() builds a new one. The item belongs to the bar: don't keep the pointer past
// release().
MenuItem *item(const char *name) {
    return Menu1::instance().find(QString::fromUtf8(name));
}
} // namespace

// clang-format off
MenuItem *MenuAccessors::FileMenu() const { return item("FileMenu"); }
// The lookup uses the string, not the method's name, so it must match the table entry exactly,
// umlaut included.
MenuItem *MenuAccessors::AblageÖffnen() const { return item("AblageÖffnen"); }
MenuItem *MenuAccessors::AblageSchließen() const { return item("AblageSchließen"); }
MenuItem *MenuAccessors::UntitledSeparator0() const { return item("UntitledSeparator0"); }
MenuItem *MenuAccessors::FileQuit() const { return item("FileQuit"); }
MenuItem *MenuAccessors::UntitledSeparator() const { return item("UntitledSeparator"); }
MenuItem *MenuAccessors::Ueber() const { return item("Ueber"); }
MenuItem *MenuAccessors::UntitledSeparator3() const { return item("UntitledSeparator3"); }
// The "Bearbeiten" menu itself, not one of its entries.
MenuItem *MenuAccessors::UntitledMenu0() const { return item("UntitledMenu0"); }
MenuItem *MenuAccessors::EditUndo() const { return item("EditUndo"); }
MenuItem *MenuAccessors::UntitledSeparator1() const { return item("UntitledSeparator1"); }
MenuItem *MenuAccessors::EditCut() const { return item("EditCut"); }
MenuItem *MenuAccessors::EditCopy() const { return item("EditCopy"); }
MenuItem *MenuAccessors::EditPaste() const { return item("EditPaste"); }
MenuItem *MenuAccessors::EditClear() const { return item("EditClear"); }
MenuItem *MenuAccessors::UntitledSeparator2() const { return item("UntitledSeparator2"); }
MenuItem *MenuAccessors::BearbeitenPhase() const { return item("BearbeitenPhase"); }
MenuItem *MenuAccessors::BearbeitendB() const { return item("BearbeitendB"); }
// Shown to the user as "Breit": the lookup goes by name, never by caption.
MenuItem *MenuAccessors::BearbeitenFein() const { return item("BearbeitenFein"); }
// clang-format on
