// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/ReadAlong.h"

namespace analyse::dsp {

// Resamples the channels at times spaced evenly in the tone's cycles instead of in samples.
// readAlongPitch takes the cycle counts at both ends of the range, turns equal steps between them
// into positions, and reads every channel there through one shared table, built on first use. The
// track must hold two frames or more, as CycleClock takes its slope from a pair.
const Interpolator &interpolator() {
    static const Interpolator instance;
    return instance;
}

std::vector<std::vector<float>> readAlongPitch(const std::vector<std::span<const float>> &channels,
                                               const PitchTrack &track, std::size_t begin,
                                               std::size_t length, double rate, double *meanHz) {
    CycleClock clock(track);
    const double from = double(begin);
    const double to = from + double(length);
    const double c0 = clock.at(from);
    clock.restart();
    const double c1 = clock.at(to);
    clock.restart();
    if (meanHz)
        *meanHz = length > 0 ? (c1 - c0) * rate / double(length) : 0.0;
    std::vector<double> positions(length);
    // Counts from 2 to 6 over a length of 4 ask for 2, 3, 4 and 5; the end itself is left out.
    for (std::size_t j = 0; j < length; ++j)
        positions[j] = clock.positionOf(c0 + (c1 - c0) * double(j) / double(length));
    // The taps of each position serve every channel.
    std::vector<std::vector<float>> read(channels.size(), std::vector<float>(length));
    const Interpolator &sinc = interpolator();
    double taps[Interpolator::kTaps];
    long long whole = 0;
    for (std::size_t j = 0; j < length; ++j) {
        sinc.taps(positions[j], whole, taps);
        for (std::size_t c = 0; c < channels.size(); ++c)
            read[c][j] = Interpolator::apply(channels[c], whole, taps);
    }
    return read;
}

} // namespace analyse::dsp
