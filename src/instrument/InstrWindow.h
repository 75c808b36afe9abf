#pragma once
// The browser for one instrument folder: the list of its tones and the
// commands that open them in spectrum windows.

#include "base/FolderItem.h"
#include "menus/Menu1.h"
#include "platform/Window.h"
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
    // The show command asks before it opens more spectrum windows at once.
    static constexpr std::size_t kMaxWindowsUnasked = 100;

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

    void AddMenuHandlers();
    platform::ListBox *list() const;          // ListBox1
    platform::PushButton *showButton() const; // ButtonZeigen
    platform::Label *hintLabel() const;       // StaticText3
    platform::CheckBox *phaseBox() const;     // Phase
    platform::Label *countLabel() const;      // StaticText1
};
