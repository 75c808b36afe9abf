// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ScreenFit.h"

#include <algorithm>
#include <set>

namespace platform {

// The clamp to the near edge comes last, so that a frame larger than the
// area keeps its top left corner inside.
QPoint keptInside(const QPoint &p, const QSize &frameSize, const QRect &available) {
    const int x =
        std::max(available.left(), std::min(p.x(), available.right() + 1 - frameSize.width()));
    const int y =
        std::max(available.top(), std::min(p.y(), available.bottom() + 1 - frameSize.height()));
    return QPoint(x, y);
}

QSize fittedContentSize(const QSize &content, const QSize &minimum, const QSize &room) {
    const QSize smallest = minimum.isValid() ? minimum : QSize(0, 0);
    return content.boundedTo(room).expandedTo(smallest);
}

QPoint cascadePosition(const QRect &parentFrame, const QSize &frameSize, const QRect &available,
                       const std::function<bool(const QPoint &)> &taken) {
    const QPoint step(kCascadeStep, kCascadeStep);
    const QPoint start = keptInside(parentFrame.topLeft() + step, frameSize, available);
    const auto fits = [&](const QPoint &p) { return available.contains(QRect(p, frameSize)); };
    // Later runs start near the parent, shifted so that they do not hide
    // the earlier ones exactly. Where the edge leaves no room for a step
    // there, every run would be held to the same spot: such runs start at
    // the top left of the area instead.
    const auto runStart = [&](int run) {
        const QPoint shift(run * kCascadeStep / 3, 0);
        const QPoint nearParent = keptInside(start + shift, frameSize, available);
        if (fits(nearParent + step))
            return nearParent;
        return keptInside(available.topLeft() + shift, frameSize, available);
    };
    // A spot is tried once; a long run of open windows ends in a spot of
    // the first run rather than in a search without end.
    constexpr int kMaxSpots = 400;
    constexpr int kRuns = 8; // runs that start shifted before they repeat
    QPoint p = start;
    int run = 0;
    for (int spot = 0; spot < kMaxSpots; ++spot) {
        if (!taken || !taken(p))
            return p;
        QPoint next = p + step;
        if (!fits(next)) {
            run = run % kRuns + 1;
            next = runStart(run);
        }
        p = next;
    }
    return start;
}

} // namespace platform
