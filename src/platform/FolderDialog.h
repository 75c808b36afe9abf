#pragma once
// The modal folder chooser behind Desktop::chooseFolder.

#include "platform/FolderItem.h"

namespace platform {

// Shows a modal folder chooser (no prompt, no start location, no filter) and
// returns the folder the user chose or typed; none when the user cancels.
FolderItem runFolderDialog();

} // namespace platform
