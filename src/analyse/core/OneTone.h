// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sixth stage: whether the harmonics measured are one tone, and which
// octave of it.

#include "analyse/core/Harmonics.h"

#include <span>
#include <vector>

namespace analyse {

// Whether the tone is an octave below `m.f0`: its odd harmonics weak, but
// standing out all the same. The first estimate of the pitch takes such a
// tone (a horn's, a bassoon's, a double bass's low notes) for its octave;
// the partials halfway between the ones found tell (half the first, and
// midway between each two).
bool octaveBelow(const Channels &window, double rate, const Measurement &m);

// Whether the harmonics (band powers, harmonic 1 first) are two or more
// harmonic series over their common divisor: the first missing, the
// present ones the multiples of two or more different harmonics, and some
// between them missing (a fifth: 2, 3, 4, 6, 8, 9 present, 1, 5, 7
// missing). A tone with a weak fundamental has every harmonic from the
// second on; a clarinet's weak even ones leave its first.
bool severalSeries(const std::vector<double> &magnitudes);

// Whether the strong harmonics (within kStrongRangeDb of the strongest)
// begin only at the fourth: the "fundamental" is then a common divisor of
// several tones, not a tone of its own.
bool lowHarmonicsMissing(const std::vector<double> &magnitudes);

// Whether the tone measured is the common divisor of a chord's tones: its
// first harmonic absent, two or more of harmonics 2 to kHighestChordRoot
// standing, and every harmonic that is no multiple of them absent (a
// fifth over its divisor: 2, 3, 4, 6, 8, 9 stand; 1, 5, 7, 11 absent).
// Absent is weak and standing no higher than the spectrum beside it, or,
// where a stiff string's fit moved it, nothing at its place. The same over
// the octave under f0.
bool chordOverDivisor(const Measurement &m);

// The strong harmonics that lie off the stretch of both their neighbours
// (kOffSeriesRatio): a stiff string's fit that took another tone's
// partials for them.
int displacedHarmonics(const Measurement &m);

// Whether another tone a fifth, a fourth or a third above f0 stands
// between its harmonics (kOtherToneRatios): two or more of its partials
// loud and standing above the fractions of f0 beside them. With the
// stretch `x`, a partial that fades against the strongest harmonic
// (kAttackFadeDb) is no other tone's: a pluck's body rings there.
bool seriesBetween(const Measurement &m, std::span<const float> x = {});

// What the spectrum of the stretch tells beside the harmonics' levels:
// partials of other tones standing among the harmonics.
struct Evidence {
    // Harmonics of the first kSplitJudged whose band holds two peaks more
    // than kSplitRatio apart within kSplitLevelDb of each other, neither a
    // sideband of the other: two tones whose common pitch lies between.
    int split = 0;
    // The strongest peak among the first harmonics that belongs to none of
    // them and is no sideband or skirt of one, relative to the spectrum's
    // loudest bin (power).
    double stray = 0.0;
    // Strong harmonics of the first kSplitJudged whose peak lies further
    // than kOffSeriesRatio from its place.
    int off = 0;
};

// `loudest`: the loudest channel's stretch, to tell what fades from what
// lasts; empty to judge the spectrum alone.
Evidence gatherEvidence(const Measurement &m, std::span<const float> loudest);

enum class Verdict { OneTone, SeveralTones, NoTone };

// One tone, several, or noise: the share of the power its harmonics
// explain, and the series they form. `loudest` is the loudest channel's
// stretch, to tell tones from noise.
Verdict judgeOneTone(const Measurement &m, std::span<const float> loudest);

} // namespace analyse
