// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where windows open and how they fit the screen: the cascade over a parent
// window, the first size on a screen too small for it (the plain geometry of
// both is in ScreenFit.h, which dialogs use too), and what is known of
// frames and screens before a window is shown. The window's own steps
// (Window::placeOver, fitIntoScreen, handleFirstExpose) are in Placement.cpp.

#include "platform/desktop/ScreenFit.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QScreen;

namespace platform {

class Window;

// The frame borders of the first of windows already framed by the window
// manager; none before the first one is.
QSize knownFrameBorders(const std::vector<std::shared_ptr<Window>> &windows);

// Before a window is shown, its screen is the one at the origin, which need
// not be where it opens: the screen under the pointer is the likelier one.
QScreen *likelyScreen();

} // namespace platform
