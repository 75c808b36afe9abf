// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where windows open and how they fit the screen: the cascade over a parent
// window, the first size on a screen too small for it, and what is known of
// frames and screens before a window is shown. The window's own steps
// (Window::placeOver, fitIntoScreen, handleFirstExpose) are in Placement.cpp.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QScreen;

namespace platform {

class Window;

// Where the frame of a new window of frameSize opens over the frame of its
// parent: one cascade step right of and below it, and a further step for
// each spot that taken reports as held by a window already there. A step
// that would leave the available area starts again near the parent, shifted
// a little so the new run does not hide the old one exactly; where the edge
// leaves no room for a step there (a parent in a corner), the run starts at
// the top left of the area instead. The frame lies wholly inside available
// whenever it fits there.
QPoint cascadePosition(const QRect &parentFrame, const QSize &frameSize, const QRect &available,
                       const std::function<bool(const QPoint &)> &taken);
constexpr int kCascadeStep = 22;

// Moves a frame of frameSize at p into available. A frame larger than the
// area keeps its top left corner inside, where its title begins.
QPoint keptInside(const QPoint &p, const QSize &frameSize, const QRect &available);

// The content size a window opens with when room is all the screen's free
// area leaves for its content (after its frame and menu bar): content where
// it fits, cut down to room where not, but never below minimum. A large
// desktop scale can leave a screen too small for a window's first size.
QSize fittedContentSize(const QSize &content, const QSize &minimum, const QSize &room);

// The frame borders of the first of windows already framed by the window
// manager; none before the first one is.
QSize knownFrameBorders(const std::vector<std::shared_ptr<Window>> &windows);

// Before a window is shown, its screen is the one at the origin, which need
// not be where it opens: the screen under the pointer is the likelier one.
QScreen *likelyScreen();

} // namespace platform
