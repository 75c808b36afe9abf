// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The second stage: the pitch of a sound, a first estimate over its middle
// and the refinement over the stretch that is measured.

#include <optional>
#include <span>

namespace analyse {

// A first estimate of the fundamental (cumulative mean normalised difference
// function, computed through an FFT); nothing when the stretch shows no clear
// period between kLowestPitchHz and kHighestPitchHz.
std::optional<double> coarsePitch(std::span<const float> samples, double rate);

// The fundamental that maximises the energy of the first harmonics (up to
// ten: the whole series that carries the tone, not its first partial alone)
// of the windowed stretch, searched near `coarse`.
double refinePitch(std::span<const float> samples, double rate, double coarse);

} // namespace analyse
