// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The browser for one instrument folder: the list of its tones and the
// commands that open them in spectrum windows.

#include "base/FolderItem.h"
#include "menus/Menu1.h"
#include "platform/window/Window.h"
#include "spectrum/Owner.h"

#include <cstddef>
#include <memory>

namespace platform {
class CheckBox;
class Label;
class ListBox;
class PushButton;
} // namespace platform

// Its list of spectrum windows `win`, the flag `closeSpect` and `Closeall`
// are its side as their owner (spectrum::Owner).
class InstrWindow : public platform::Window, public spectrum::Owner, public MenuAccessors {
public:
    // Creates the window, registers it with the window list and shows it.
    static std::shared_ptr<InstrWindow> create();

    base::FolderItem InstrFolder;
    // The show command asks before it opens more spectrum windows at once,
    // and then shows its progress with a button that stops it.
    static constexpr std::size_t kMaxWindowsUnasked = 100;
    // What one more spectrum window takes of the system's memory: measured
    // under openbox on X, a window as it opens costs the program 1.6 MB and
    // the X server 1.5 MB (its picture twice, once on each side), rounded up.
    static constexpr qint64 kWindowMemory = qint64(4) << 20;
    // Natively on Wayland a window costs more: the program keeps two
    // pictures of it to hand to the compositor, which keeps its own copy.
    // Measured under weston: 4.2 MB, and 5.3 MB (3.6 MB in the program,
    // 1.7 MB in weston drawing without a graphics card), rounded up.
    static constexpr qint64 kWindowMemoryWayland = qint64(6) << 20;
    // The figure for the window system the program runs on.
    static qint64 windowMemory();
    // What the show command leaves to the rest of the system: enough for the
    // desktop and the user's other programs to go on working and for the
    // user to close windows again, and some page cache, which the free
    // figure counts as available, kept for the files in use.
    static constexpr qint64 kMemoryReserve = qint64(512) << 20;

    void OpenInstrument(const base::FolderItem &contentFile);
    void ReadFileList();
    void Closeall() override;
    QString FormatRow();

    // Control handlers
    void ListBox1_Change();
    void ListBox1_DoubleClick();
    bool ListBox1_DragRow(QString &dragText, int row);
    void ButtonZeigen_Action();
    void Phase_Action();

    // Menu handlers
    bool _AblageSchließen_Action();
    bool _BearbeitenPhase_Action();
    bool _EditCopy_Action();

    void Event_EnableMenuItems() override;
    void Event_Close() override;

    InstrWindow();

private:
    class Rows;
    // The rows of ListBox1, from OpenInstrument on.
    std::shared_ptr<Rows> m_rows;

    // True while Closeall walks win.
    bool m_closingAll = false;

    void AddMenuHandlers();
    platform::ListBox *list() const;          // ListBox1
    platform::PushButton *showButton() const; // ButtonZeigen
    platform::Label *hintLabel() const;       // StaticText3
    platform::CheckBox *phaseBox() const;     // Phase
    platform::Label *countLabel() const;      // StaticText1
};
