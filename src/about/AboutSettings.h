// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the About window that name people and places, and where its
// link leads. They are kept together here so that they can be changed
// without touching the window.

#include <QString>

namespace AboutSettings {

// Shown left of the link, on the same line: who made the program.
inline constexpr char16_t kCredit[] = u"Projekt KLANO Reader";
// Named at the end of the first paragraph of the description: who made the
// database that comes with the program.
inline constexpr char16_t kDatabaseAuthor[] =
    u"klano-analyse, berechnet aus dem Soundfont FluidR3 GM";
// What the link label shows: the page it opens.
inline constexpr char16_t kLinkText[] = u"Handbuch";

// The user guide installed with the program, as a file:// URL. It is looked
// for only beside the program itself: where the install rules put it relative
// to the program's folder, then in the build tree the program was built in;
// with neither there, it is the place the build would install it to.
// Nothing from the environment or the working folder takes part.
QString guideUrl(const QString &programFolder);
// The same for the running program.
QString guideUrl();

} // namespace AboutSettings
