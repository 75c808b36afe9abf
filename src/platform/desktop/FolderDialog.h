// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal folder chooser behind Desktop::chooseFolder.

#include "base/FolderItem.h"

#include <QStringList>

namespace platform {

// Shows a modal folder chooser (no prompt, no start location, no filter) and
// returns the folder the user chose or typed; none when the user cancels.
// Like the desktops' own folder choosers it opens where the user last chose
// a folder in this run (the folder that held it), and nowhere in particular
// before; nothing of it is kept between runs.
base::FolderItem runFolderDialog();

// Folders the chooser offers in its side bar besides the toolkit's own, as
// far as they exist when it opens.
void setFolderDialogPlaces(const QStringList &folders);

} // namespace platform
