// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDebug>

namespace base {

// Holds a colour as three unclamped ints, compared member by member.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    constexpr bool operator==(const Rgb &) const = default;
};

inline QDebug operator<<(QDebug d, const Rgb &c) {
    // Restores the caller's stream settings on return, undoing nospace().
    QDebugStateSaver s(d);
    d.nospace() << "Rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
    return d;
}

} // namespace base
