// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one menu bar: "Ablage" and "Bearbeiten", built in code.

#include "platform/application/MenuBar.h"

class Menu1 : public platform::MenuBar {
public:
    // The single instance, created (and its Constructor run) on first call.
    static Menu1 &instance();
    // Releases the instance after the event loop has ended.
    static void release();

    virtual void Constructor(); // Untitled1, then Untitled2
    virtual void Untitled1();   // builds "Ablage"
    virtual void Untitled2();   // builds "Bearbeiten"

private:
    Menu1() = default;
};

// One accessor per menu and item, named like it, fetching the item from the
// one menu bar each time. Every window class carries the same set.
class MenuAccessors {
public:
    platform::MenuItem *FileMenu() const;
    platform::MenuItem *AblageÖffnen() const;
    platform::MenuItem *AblageSchließen() const;
    platform::MenuItem *UntitledSeparator0() const;
    platform::MenuItem *FileQuit() const;
    platform::MenuItem *UntitledSeparator() const;
    platform::MenuItem *Ueber() const;
    platform::MenuItem *UntitledSeparator3() const;
    platform::MenuItem *UntitledMenu0() const;
    platform::MenuItem *EditUndo() const;
    platform::MenuItem *UntitledSeparator1() const;
    platform::MenuItem *EditCut() const;
    platform::MenuItem *EditCopy() const;
    platform::MenuItem *EditPaste() const;
    platform::MenuItem *EditClear() const;
    platform::MenuItem *UntitledSeparator2() const;
    platform::MenuItem *BearbeitenPhase() const;
    platform::MenuItem *BearbeitendB() const;
    platform::MenuItem *BearbeitenFein() const;
};
