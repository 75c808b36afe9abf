// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's name towards the desktop: its name, version, application id
// and the icon its windows show, the same as in its installed desktop entry.

#include <QStringList>

// The window icon's pictures, one per size, from the program's resources.
QStringList _IconFiles();
// Hands name, version, application id and icon to the toolkit; start-up runs it
// before any window opens.
void _SetDesktopIdentity();
// The installed sample orchestra "klano ƒ": beside the installed program, else
// where the build installs it. The folder chooser offers it where it exists.
QString _SampleOrchestra();
