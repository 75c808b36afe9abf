// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the desktop's launcher can show a local file at all. The toolkit
// hands a file to xdg-open and reports success once xdg-open has started;
// where no program is set up for the file's type, xdg-open fails afterwards
// and the user sees nothing.

#include <QString>

namespace platform {

// False only when it is known that nothing shows the file: xdg-mime names no
// program for its type and no web browser that xdg-open falls back to is
// installed. Without xdg-mime the toolkit is left to try.
bool launcherShowsFile(const QString &path);

} // namespace platform
