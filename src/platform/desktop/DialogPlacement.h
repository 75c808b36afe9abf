// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where dialogs open: inside the free area of the screen, centred on the
// window they belong to.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform {

// The top left of a dialog's frame of frameSize centred on ownerFrame (on
// available when ownerFrame is empty), then moved inside available as far as
// the frame fits there.
QPoint centredPosition(const QRect &ownerFrame, const QSize &frameSize, const QRect &available);

// Sizes dialog (a top-level widget about to be shown) to the free area of its
// owner's screen, and moves it centred on owner (nullptr: on the screen). The
// dialog's own frame is not known before the window manager has framed it:
// the owner's borders stand in for it. Call when the dialog is shown and its
// size is final (after its own show handling).
void placeDialog(QWidget *dialog, QWidget *owner);

// Keeps dialog centred on owner while both are shown: a new owner that the
// window manager is still placing moves after the dialog has opened over it.
// It also moves the dialog back inside the free area once the window manager
// has framed it. Lives as long as the dialog.
void keepDialogOnOwner(QWidget *dialog, QWidget *owner);

} // namespace platform
