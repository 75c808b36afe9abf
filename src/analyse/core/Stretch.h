// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The third stage: the stretch of a sound that is measured, the same kind
// of stretch for every tone of a kind. A held tone: the middle of its
// steady part. A tone with vibrato: whole cycles of the vibrato, at least
// kFewestVibratoCycles, however its level wobbles with the vibrato and the
// room. A tremolo or a crescendo is a held tone too: its held part, not its
// attack. A decaying tone (struck, plucked: its level falls from its
// loudest moment on): a fixed stretch right after its attack.

#include "analyse/core/PitchTrack.h"
#include "analyse/core/Sounds.h"

#include <optional>

namespace analyse {

enum class StretchKind { Steady, Vibrato, Decaying };

struct Stretch {
    SampleRange range; // within the sound
    StretchKind kind = StretchKind::Steady;
    // With Vibrato (and whenever the pitch moves): the pitch followed over
    // the stretch, for reading the stretch along it.
    dsp::PitchTrack track;
    bool follow = false;
};

// The level of all channels together in frames of at least three periods
// of `pitch` (Hz; 0 when unknown), so that a low tone's own waves do not
// count as unsteadiness.
struct LevelFrames {
    std::size_t frame = 0; // samples
    std::vector<double> db;
};
LevelFrames levelFrames(const Channels &channels, double rate, double pitch);

// The stretch after the attack and before the release where the level
// stays within a few dB; at most kLongestWindowSeconds long (taken from
// the middle of a longer stable stretch), not before `earliest` (samples).
// Nothing when no stretch of kShortestSteadySeconds is stable.
std::optional<SampleRange> findSteadyWindow(const Channels &channels, double rate,
                                            double pitch = 0.0, std::size_t earliest = 0);

// How fast (dB/s, negative when falling) the level changes over `range`.
double levelSlope(const LevelFrames &levels, double rate, SampleRange range);

// The held part of a tone: the longest run of frames within kHeldRangeDb
// of its loudest, from frame `earliest` on; its frames [first, last].
struct HeldPart {
    std::size_t first = 0, last = 0;
};
HeldPart heldPart(const LevelFrames &levels, std::size_t earliest = 0);

// Whether a tone decays: its level falls from its loudest moment on, faster
// than kDecayingDbPerSecond over its held part (a tremolo swings about its
// level, a crescendo rises, a held tone stays until its release).
bool decays(const LevelFrames &levels, double rate);

// The stretch of a sound of pitch `coarse` that is measured, at least
// `settled` samples into the sound for a held tone; nothing when the sound
// holds no stretch of kFewestPeriods periods.
std::optional<Stretch> findStretch(const Channels &sound, std::size_t loudest, double rate,
                                   double coarse, std::size_t settled = 0);

} // namespace analyse
