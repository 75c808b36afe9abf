// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: start-up, the plot margin and the choice and
// validation of an instrument folder.

#include "base/FolderItem.h"
#include "platform/application/Application.h"

#include <cstdint>

namespace platform {
class MenuItem;
}

class app : public platform::Application {
public:
    app();
    ~app() override;

    // The entry named "CONTENTS" in the folder most recently examined by check.
    base::FolderItem ContentFile;
    // Margin of the spectrum plot in pixels; 32 from Event_Open on.
    std::int32_t Rand = 0;

    void Event_NewDocument() override;
    void Event_Open() override;
    void Event_EnableMenuItems() override;
    bool _Ueber_Action();
    bool _AblageÖffnen_Action();
    // True only for a folder directly inside "klano ƒ" (as chosen, or once
    // links are resolved) with a non-empty CONTENTS file; otherwise beeps,
    // tells the user and returns false.
    bool check(const base::FolderItem &folder);
    void Constructor() {}

private:
    void openChosenFolder();
};

// The one application object; nullptr before start-up and after shut-down.
app *App();

platform::MenuItem *AblageÖffnen();
platform::MenuItem *Ueber();

// Start-up steps, in the order the entry point runs them.
void _Startup();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
// Releases the long-lived objects after the event loop has ended.
void _Shutdown();
