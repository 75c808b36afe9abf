// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page of the program's own documentation shown by the program itself,
// for a desktop where no other program is set up to show it: a plain,
// read-only window with the page's text and pictures. There is one such
// window; showing another page reuses it.

#include <QString>

class QWidget;

namespace platform {

class Window;

// Shows the HTML file htmlFile (its pictures named relative to it) in the
// document window titled title, in front. Over a modal window, pass it as
// over: the document window then belongs to it and takes input while it is
// up. False when the file cannot be read; nothing is shown then.
bool showDocumentWindow(const QString &htmlFile, const QString &title, Window *over);

// The document window, while it exists (for tests and for closing it).
QWidget *documentWindow();

} // namespace platform
