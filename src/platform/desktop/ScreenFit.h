// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain geometry of fitting frames into a screen's free area: where a
// cascade goes on, how a frame is kept inside, and the size a window or
// dialog opens with on a screen too small for it.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

namespace platform {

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

} // namespace platform
