// SPDX-License-Identifier: GPL-3.0-or-later
#include "spectrum/core/SpectrumScale.h"

#include "base/Numbers.h"

#include <cmath>

namespace spectrum {

// Derives the plot's scale from the canvas size, then maps frequency, level and phase to pixels
// with it. xToFrequency undoes frequencyToX except for what truncation to whole pixels loses.
Scale computeScale(int width, int height, int rand) {
    Scale s;
    s.vert = base::toInteger(double(std::int64_t(height) * 2) / 3.0);
    s.factor =
        double(std::int64_t(width) - 2 * std::int64_t(rand)) / (std::log(10000.0) - std::log(20.0));
    s.yAxis = base::toInteger(rand - std::log(20.0) * s.factor);
    return s;
}

std::int32_t frequencyToX(double f, double factor, std::int32_t yAxis) {
    return base::toInteger(std::log(f) * factor + double(yAxis));
}

double xToFrequency(int x, double factor, std::int32_t yAxis) {
    return std::exp(double(std::int64_t(x) - yAxis) / factor);
}

std::int32_t levelToY(double level, bool plus20, std::int32_t vert) {
    // The level is cut to whole dB before the floor test. With vert = 204, -79.9 dB becomes -79
    // and gives 4 + 15800 / 80 = 201.5, so y = 201, while -80.9 becomes -80 and stays on the axis.
    const std::int32_t l = base::toInteger(plus20 ? level + kLevelShift : level);
    if (l <= kLevelFloor)
        return vert;
    // In 64 bits: a level near the Int32 limits would overflow the product.
    const std::int64_t p = -std::int64_t(l) * (std::int64_t(vert) - 4);
    return base::toInteger(4 + double(p) / 80.0);
}

std::int32_t phaseToY(double phase, std::int32_t vert) {
    if (std::isnan(phase))
        phase = 0.0;
    return base::toInteger(vert - (phase / kPhaseScale) * (vert / 2.0));
}

} // namespace spectrum
