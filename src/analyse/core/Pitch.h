// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The second stage: the pitch of a sound, a first estimate over its middle
// and the refinement over the stretch that is measured.

#include <optional>
#include <span>

namespace analyse {

namespace dsp {
class FineSpectrum;
}

// A first estimate of the fundamental: the cumulative mean normalised
// difference function of A. de Cheveigné and H. Kawahara, "YIN, a
// fundamental frequency estimator for speech and music", J. Acoust. Soc.
// Am. 111 (4), 2002, its difference computed through an FFT; the first dip
// under kFirstDipThreshold, else the deepest under kDeepestDipThreshold.
// Nothing when the stretch shows no clear
// period between kLowestPitchHz and kHighestPitchHz.
std::optional<double> coarsePitch(std::span<const float> samples, double rate);

// The fundamental that maximises the energy of the first harmonics (up to
// ten: the whole series that carries the tone, not its first partial alone)
// of the windowed stretch, searched near `coarse`.
double refinePitch(std::span<const float> samples, double rate, double coarse);
// The same on the stretch's spectrum, made once for the harmonics as well.
double refinePitch(const dsp::FineSpectrum &spectrum, double coarse);

} // namespace analyse
