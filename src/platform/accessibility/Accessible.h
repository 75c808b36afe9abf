// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the framework's windows and controls show themselves to assistive
// technology (screen readers, magnifiers): Qt presents a plain widget as an
// unnamed "filler", so the framework gives its own widgets their roles.

class QAccessibleInterface;
class QString;
class QWidget;

namespace platform {

// A widget of the framework that presents itself in its own way.
class AccessibleWidget {
public:
    virtual ~AccessibleWidget() = default;
    // A new interface for the widget; Qt keeps and deletes it.
    virtual QAccessibleInterface *makeAccessible() = 0;
};

// Installs, once per run, what gives the framework's windows and Qt's dialogs
// their roles: a document window is a window named by its title, a modal
// window (the framework's dialogs, message boxes, Qt's own dialogs) a dialog
// that says it is modal. Called before the first window is made.
void installAccessibleRoles();

// Marks widget as the top-level widget of a framework window, which shows
// itself as a window named by its title, or as a modal dialog where it is
// a dialog. The window core marks its windows when it makes them.
void markFrameworkWindow(QWidget *widget);

// Tells assistive technology that child index of widget's interface is where
// the keyboard is now, as a list does when its current row moves.
void announceFocusedChild(QWidget *widget, int child);

} // namespace platform
