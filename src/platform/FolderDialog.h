// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal folder chooser behind Desktop::chooseFolder.

#include "base/FolderItem.h"

namespace platform {

// Shows a modal folder chooser (no prompt, no start location, no filter) and
// returns the folder the user chose or typed; none when the user cancels.
base::FolderItem runFolderDialog();

} // namespace platform
