// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrum/core/Readout.h"

#include "base/Numbers.h"

#include <algorithm>

namespace spectrum {

std::size_t drawnRows(const ToneTable &werte, std::int32_t anzahl) {
    return std::min(werte.size(), std::size_t(std::max<std::int32_t>(anzahl, 0)));
}

std::optional<std::size_t> readoutRow(int x, const ToneTable &werte, const PlotLayout &layout) {
    if (!(layout.freq > 0.0) || werte.empty())
        return std::nullopt;

    const std::size_t n = drawnRows(werte, layout.anzahl);
    const int width = layout.fineLine ? 1 : 3;
    const Scale &scale = layout.scale;
    const std::int32_t testY = scale.vert - 3;
    auto column = [&](std::size_t i) { return scale.x(double(i + 1) * layout.freq); };

    // Columns grow with the row, so the lines covering x are a run of rows
    // ending at the last one that starts at or left of x.
    std::size_t lo = 0, hi = n; // first row starting right of x
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (column(mid) <= x)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::size_t first = lo;
    while (first > 0 && std::int64_t(column(first - 1)) > std::int64_t(x) - width)
        --first;

    // Phase lines are painted after every level line, later rows after
    // earlier ones: the last painter is the first found going backwards.
    if (layout.phase) {
        for (std::size_t i = lo; i-- > first;)
            if (scale.phaseTop(werte[i][1]) <= testY)
                return i;
    }
    for (std::size_t i = lo; i-- > first;)
        if (scale.levelTop(werte[i][0], layout.plus20) <= testY)
            return i;

    const double f = scale.frequencyAt(x);
    const std::int32_t k = base::toInteger(f / layout.freq);
    return std::size_t(std::clamp<std::int64_t>(k, 0, std::int64_t(werte.size()) - 1));
}

QString frequencyText(double f) {
    return QStringLiteral("f = ") + base::formatGrouped1(f) + QStringLiteral(" Hz");
}

QString levelText(double level) {
    return QStringLiteral("p = ") + base::formatFixed2(level) + QStringLiteral(" dB");
}

QString phaseText(double phase) {
    return QStringLiteral("π = ") + base::formatFixed2(180.0 * phase / kDegreeDivisor) +
           QStringLiteral("°");
}

} // namespace spectrum
