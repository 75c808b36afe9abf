// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every value the analysis is tuned by, with its unit and the reason for
// it. The stages take them from here, and the messages that name a limit
// are built from them.

#include <cstddef>

namespace analyse {

// --- what a tone is ---

// Harmonics are measured up to this frequency (and below the Nyquist
// frequency), the range the viewer draws. Hz.
constexpr double kHighestHarmonicHz = 10000.0;
// The first this many harmonics are measured however high they lie (below
// the Nyquist frequency): they make a tone's timbre, and a violin's c6 keeps
// its tenth at 10.5 kHz, which the viewer draws beyond its 10 kHz mark.
constexpr int kFewestHarmonicsMeasured = 10;
// The fundamentals that make a tone: a0 to c8, the orchestra's whole range,
// with a quarter tone to spare at either end. Hz. The pitch search looks
// further, so that a tone outside is named as such and not taken for its
// octave.
constexpr double kA0Hz = 27.5;
constexpr double kC8Hz = 4186.0;
constexpr double kQuarterTone = 1.0293; // frequency ratio, 50 cents
constexpr double kLowestToneHz = kA0Hz / kQuarterTone;
constexpr double kHighestToneHz = kC8Hz * kQuarterTone;
constexpr double kLowestPitchHz = 10.0;
constexpr double kHighestPitchHz = 12000.0;
// The first estimate of the pitch may read this much (a ratio) high or low;
// only beyond it is a tone refused before its pitch is refined.
constexpr double kCoarsePitchError = 1.02;
// The first estimate (Pitch.h): the normalised difference's first dip
// under kFirstDipThreshold is the period, as its authors advise (0.1 to
// 0.15); failing one, its deepest dip if under kDeepestDipThreshold: a
// tone in a room or with weak odd harmonics dips less, noise not that
// far. Compared over kCoarseWidth samples (185 ms at 44.1 kHz).
constexpr double kFirstDipThreshold = 0.15;
constexpr double kDeepestDipThreshold = 0.35;
constexpr std::size_t kCoarseWidth = 8192;
// The refinement searches this far (a ratio, 10 cents) either side of the
// first estimate, on the lowest three harmonics.
constexpr double kCoarseSearch = 1.006;
// ... and then on the first kRefineHarmonics: the whole series that
// carries the tone, not its first partial alone.
constexpr int kRefineFirstHarmonics = 3;
constexpr int kRefineHarmonics = 10;
// The grid's best point is sharpened to this share of its step, then on
// all the harmonics in this many rounds of a parabola (each an eighth of
// the last one's step; the third leaves f0 within a thousandth of a cent of
// a fourth).
constexpr double kRefineGoldenTolerance = 0.05;
constexpr int kRefineRounds = 3;
// Tonal rather than noise (Spectral.h, mostlyTonal): more than kTonalShare
// of the power of the first kTonalPiece samples lies in the main lobes of
// its kTonalPeaks strongest peaks (a chord's tones; noise spreads).
constexpr std::size_t kTonalPiece = std::size_t(1) << 16;
constexpr std::size_t kTonalPeaks = 12;
constexpr double kTonalShare = 0.5;
// Each of those peaks stands kTonalStandsDb above the median of the
// kTonalAroundBins bins either side (the main lobe left out): noise's
// loudest bins stand some 12 dB above its median, a tone's partials 30 dB
// and more, in a room as well. Of the loudest bins, kTonalLooked are
// looked at.
constexpr std::size_t kTonalAroundBins = 64;
constexpr double kTonalStandsDb = 20.0;
constexpr std::size_t kTonalLooked = 4 * kTonalPeaks;
// Windows of this many sizes are kept per thread (Spectral.cpp): the few a
// sound's stages ask for; more come only from another sound.
constexpr std::size_t kKeptWindows = 32;

// --- notes (finding them in a recording) ---

// Below this level (dB re full scale) a recording counts as silent.
constexpr double kSilenceDb = -90.0;
// Silence between notes: the level this far (dB) below the loudest moment
// of the recording for at least kLeastGapSeconds; shorter dips (a bow
// change) belong to the note.
constexpr double kSoundRangeDb = 45.0;
constexpr double kLeastGapSeconds = 0.2;
// After silence a note begins only where the level rises this far (dB)
// above that end, and reaches back to where it crossed the end: a room's
// decaying reverb wobbles a dB or two about the end, and each wobble was a
// "click" of its own after the note.
constexpr double kSoundRiseDb = 6.0;
// A sound shorter than this (s) is a click, not a tone.
constexpr double kShortestSoundSeconds = 0.1;
// The level is kept per hop (s) and judged over frames (s) longer than a
// period of a0.
constexpr double kLevelHopSeconds = 0.01;
constexpr double kLevelFrameSeconds = 0.05;
// A run of one repeated sample value this long (s) is digital silence,
// whatever the value: no instrument holds a sample still for 50 ms (a
// hard-clipped a0 holds it for less than half its period, 18 ms).
constexpr double kDigitalSilenceSeconds = 0.05;
// The pitch the note finder follows: one estimate every kNotePitchHops
// hops, over a frame of at least kNotePitchFrameSeconds (two periods of
// 44 Hz; below that a note is told from the next by its level alone). A
// frame whose normalised difference falls below kNotePitchClarity at its
// period shows a clear pitch (the first pitch estimate's 0.15, a little
// wider for a hall's blur).
constexpr std::size_t kNotePitchHops = 3;
constexpr double kNotePitchFrameSeconds = 0.045;
// Where the dip at two to four times the first one's lag lies
// kNotePitchSlack deeper, that is the period: a strong partial's dip at a
// third of the period lies some 0.15 above the period's own.
constexpr double kNotePitchClarity = 0.2;
constexpr double kNotePitchSlack = 0.05;
// A new pitch begins a new note when it lies at least kNewPitchCents from
// the note's own (a semitone is 100 cents; vibrato swings 50 either way at
// the widest) for kNewPitchSeconds (a misread frame, or a slur's passing
// pitch, is no note), while the level falls by no more than kTailFallDb
// over that time: a fading tail, whose pitch a frame may read at one of
// its partials, falls 4.5 dB in that time in a hall of 2 s, a dry tail
// faster. The note's own pitch is the median of its last
// kPitchReferenceSeconds, longer than one cycle of a 4-Hz vibrato.
// A new pitch within kPartialCents of an octave, a twelfth or two octaves
// of the note's own begins a note only with an attack, a rise of
// kSoundRiseDb: a frame may read a partial for a while.
constexpr double kNewPitchCents = 70.0;
constexpr double kPartialCents = 35.0;
constexpr double kNewPitchSeconds = 0.15;
constexpr double kTailFallDb = 2.0;
constexpr double kPitchReferenceSeconds = 0.3;
// A frame within kOctaveMisreadCents of an octave above or below the
// median of those last frames reads the note's octave and is left out of
// its pitch: in a hall's tail up to half the frames do, and since they lie
// above a note a semitone up as well, the median would move between the
// two, so that the next note never lies kNewPitchCents from it. As wide as
// a new pitch, for the tail blurs the pitch and those frames move the first
// median too; narrower than a semitone, so that a note a major seventh or
// a minor ninth away still counts.
constexpr double kOctaveMisreadCents = 70.0;
// Once a held note (its level within kReleaseDb of its loudest for
// kTailHoldSeconds) has fallen kReleaseDb under its loudest, a new pitch
// begins a note only where the level rose kSoundRiseDb from its lowest
// since, or held (fell no more than kTailFallDb) over kTailHoldSeconds: a
// room's tail after the release falls on, at 8 to 16 dB/s, with stretches
// of 0.2 s that hold, while its modes read as pitches of their own. A
// struck tone, fading from its attack on, has no such release.
constexpr double kReleaseDb = 6.0;
constexpr double kTailHoldSeconds = 0.5;
// The onset of a new pitch is the lowest level within this many seconds
// before it is first heard clearly: the start of its attack.
constexpr double kOnsetReachSeconds = 0.1;
// The same pitch begins anew where the level fell kRestrikeDipDb under the
// note's loudest and stayed below for kRestrikeDipSeconds, then rose again
// by kRestrikeRiseDb: a tremolo swings 12 dB top to bottom (6 dB either
// way), and a bow change of 0.15 s keeps the level frames (50 ms) that low
// for 0.11 s at most; a hall of 2 s keeps a 0.6-s pause between notes
// below for 0.2 s.
constexpr double kRestrikeDipDb = 15.0;
constexpr double kRestrikeDipSeconds = 0.15;
constexpr double kRestrikeRiseDb = 15.0;
// How fast a room's tail falls is read where a note fades into silence,
// from kTailFromDb to kTailToDb under its median level (dB). A note that
// begins while the one before still sounds is measured only once that
// tail, so falling, lies kTailFadedDb under it; never later than
// kLatestSettledShare of the note.
constexpr double kTailFromDb = 5.0;
constexpr double kTailToDb = 25.0;
constexpr double kTailFadedDb = 20.0;
constexpr double kLatestSettledShare = 2.0 / 3.0;
// Of a longer note, this much (s) from its onset is read into memory: its
// attack, its held part and its stretch (at most kLongestWindowSeconds,
// vibrato followed kHeldReachSeconds either way) lie well within it. A
// note of any length is so measured over its steady part.
constexpr double kLongestReadSeconds = 30.0;
// The most samples (all channels) read at once; where even
// kShortestReadSeconds of all channels do not fit, the recording has more
// channels than a tone is read with.
constexpr std::size_t kMostSoundSamples = std::size_t(1) << 24; // 64 MB of floats
constexpr double kShortestReadSeconds = 2.0;

// --- the stretch that is measured ---

// The longest stretch (s): long enough for a sharp frequency estimate,
// short enough that slow drifts of pitch do not smear the higher harmonics.
constexpr double kLongestWindowSeconds = 1.0;
// The fewest periods of the fundamental a stretch must hold so that the
// harmonics stay apart under the window's main lobe.
constexpr double kFewestPeriods = 10.0;
// A steady stretch lies within this many dB of the loudest frame, lasts at
// least kShortestSteadySeconds, and its level stays within the first of
// kSteadyToleranceDb that gives three times that (dB).
constexpr double kSteadyRangeDb = 20.0;
constexpr double kShortestSteadySeconds = 0.1;
constexpr double kSteadyToleranceDb[] = {2.0, 4.0, 6.0};
// Steadiness is judged over frames of at least this many periods: over a
// shorter frame the level of a low tone rises and falls with its own waves.
constexpr double kSteadyFramePeriods = 3.0;
// The first and last this many seconds of a steady run may still hold the
// attack or the release.
constexpr double kSteadyTrimSeconds = 0.05;
// A tone whose level falls from its loudest moment on, faster than this
// (dB/s) over its held part, decays (piano, harp, plucked and struck tones): it has no
// steady part, and every such tone is measured over the same stretch:
// kDecayingDelaySeconds after its loudest moment, kDecayingSeconds long
// (or kFewestPeriods periods when these are longer).
constexpr double kDecayingDbPerSecond = 6.0;
constexpr double kDecayingDelaySeconds = 0.05;
constexpr double kDecayingSeconds = 0.25;
// A decaying tone rises to its loudest moment in no longer than it takes
// from there to fall this many dB (or to the end of its sound); a
// crescendo's release into silence is shorter than its rise.
constexpr double kDecayFallDb = 30.0;
// Where the middle of a decaying tone lies this many dB under its stretch,
// it is the tail: what rings on there is the room or the body, not the
// string, and the first pitch is read over the stretch instead.
constexpr double kFadedMiddleDb = 12.0;
// Where a tone is held: within this many dB of its loudest frame. Wider
// than a steady tone's few dB, for the wobble that vibrato gives the level
// in a room, and a tremolo's (6 dB either way); narrow enough to leave
// attack and release out.
constexpr double kHeldRangeDb = 15.0;
// Vibrato is looked for this far (s) either side of the held part's
// middle.
constexpr double kHeldReachSeconds = 1.5;
// A pitch track whose frequency varies by less than this (relative RMS,
// 0.35 cent) is a steady tone: measured directly, without following it.
constexpr double kSteadyPitchSpread = 2e-4;
// A vibrato swings the pitch: a track over the steady window that varies
// by more than this (relative RMS, 1.7 cents: a swing of some 2.4 cents
// either way) is measured over whole cycles of it. Less is a held tone
// whose pitch a room or the player moves a little (a clarinet in a hall
// or a room reads 0.3 to 0.6 cent), read along it over its steady window:
// its "cycles" would be the wobble of a room's tail after the release.
constexpr double kVibratoPitchSpread = 1e-3;
// A tone with vibrato is measured over at least this many whole cycles of
// it, and as many as the held part of the tone and kLongestWindowSeconds
// allow.
constexpr int kFewestVibratoCycles = 2;

// --- following the pitch (PitchTrack.cpp) ---

// Frames of this many periods, and at least this long (s): long enough
// that the first harmonics stand apart, short enough to follow a vibrato
// of 8 Hz; a hop of this many periods, at most this long (s).
constexpr double kTrackFramePeriods = 4.0;
constexpr double kTrackShortestFrameSeconds = 0.005;
constexpr double kTrackHopPeriods = 2.0;
constexpr double kTrackLongestHopSeconds = 0.005;
// The phase advance of at most this many harmonics, each below the rate
// over kTrackNyquistMargin (well clear of the Nyquist frequency), weighted
// by their strength: the strongest of them leads.
constexpr int kTrackHarmonics = 5;
constexpr double kTrackNyquistMargin = 2.5;
// A vibrato cycle starts where the pitch rises through its mean after it
// was this many deviations below it, so that the jitter of a frame does
// not start one.
constexpr double kVibratoArmDeviations = 0.3;

// --- harmonics ---

// A harmonic counts as strong within this many dB of the strongest.
constexpr double kStrongRangeDb = 40.0;
// How far from its place a harmonic's power may lie and still belong to it,
// relative to its frequency: a quarter tone. Within it, copies of a tone a
// few cents apart (a sampled instrument's layers, a section, a chorus) and
// what the reading along the pitch leaves of their vibrato are heard as one
// tone; further off lies another note. Never more than a quarter of the
// fundamental, so that the neighbouring harmonics' bands stay apart.
constexpr double kOneToneSpread = kQuarterTone - 1.0;
constexpr double kOneToneSpreadOfF0 = 0.25;
// The window's main lobe spreads even a steady harmonic this many bins (of
// the unpadded window) either way.
constexpr double kMainLobeBins = 4.0;
// The power of each harmonic is averaged over segments of this many periods
// of the fundamental: short enough that every part of the stretch counts
// alike (a room and vibrato make a partial's power rise and fall), long
// enough that the window's main lobe stays within a quarter of f0.
constexpr double kWelchPeriods = 16.0;
// The noise floor is this quantile of the bins outside the harmonics'
// main lobes: low enough that aliases, other partials and a room's spread,
// which fill some of those bins, do not count (a violin's c6 through a hall
// fills most of them between its few harmonics), high enough that the
// floor stays within a few dB of the noise's mean where few segments are
// averaged (a0: one or two).
constexpr double kNoiseFloorQuantile = 0.1;
// A harmonic is kept while it stands this far (power ratio, 12 dB) above
// the noise floor over its band, and never below -100 dB.
constexpr double kAboveNoise = 16.0;
constexpr double kLowestHarmonicRatio = 1e-10;
// Partials are stretched (a piano's) when at least this many strong ones of
// the first sixteen stand sharp of n * f0 by more than a bin and a half.
constexpr int kFewestSharpPartials = 3;
// Judged over the first kStiffJudged partials, each the peak within
// kPartialReach times f0 of n * f0; "sharp" beyond kSharpBins bins of the
// window, and the sharp ones kSharpOverFlat times as many as the flat.
constexpr int kStiffJudged = 16;
// The first and second partials are looked for within this share of f0
// and 2 f0 (50 cents): stretching pulls them a few cents at most.
constexpr double kLowPartialReach = 0.03;
constexpr double kPartialReach = 0.3;
constexpr double kSharpBins = 1.5;
constexpr int kSharpOverFlat = 3;
// ... and their first or second stands within this many dB of the
// strongest: a chord's divisor, whose partials a loose fit calls sharp,
// has both 37 dB and more down.
constexpr double kStiffLowPartialDb = 30.0;

// --- one tone or several (OneTone.cpp) ---

// One tone: the power near its harmonics (kOneToneSpread) is at least
// this share of all its power; the rest is noise, or another tone. A
// sampled instrument's held note puts more than 95 % there, two equally
// loud tones a semitone apart little more than half.
constexpr double kLeastExplainedShare = 0.75;
// The first harmonic is missing where its power lies this far (dB) below
// the stronger of its neighbours; a room's reverb fills a chord's common
// divisor to some 19 dB under its tones. A tone whose first harmonic is
// missing and whose present harmonics are the multiples of two or more
// different partials, with others missing between them, is several tones
// over their common divisor (a fifth, a fourth, a triad), not one tone
// with a weak fundamental (horn, tuba, bassoon, double bass: all partials
// from the second on present).
constexpr double kMissingDb = 15.0;
// A harmonic above the first is missing only this far (dB) below the
// stronger of its neighbours. A real tone's weak partials (a double bass's
// or a bassoon's third and fifth, 20 to 25 dB under the second) stand above
// that; where two tones share a common divisor, the partials of neither
// lie 35 to 50 dB down, also through a room.
constexpr double kGapDb = 30.0;
// Harmonics judged for that.
constexpr std::size_t kSeriesJudged = 12;
// The tones of a fifth (2, 3), a fourth (3, 4) and a major triad (4, 5, 6)
// stand on these harmonics of their divisor at most; a series root above
// them that stands out from both neighbours is a partial of one tone.
constexpr std::size_t kHighestChordRoot = 6;
// A series root is a chord's tone only where it or its octave stands
// within this many dB of the strongest harmonic.
constexpr double kChordToneRangeDb = 20.0;
// None of the first three harmonics within this many dB of the strongest:
// the "fundamental" is a common divisor of several tones (a triad in a
// room leaves them 37 to 60 dB down), not a tone of its own. A real tone
// with a weak fundamental has its second or third within 25 dB.
constexpr double kLowHarmonicsRangeDb = 30.0;
// Nor is it where neither of the first two stands within this many dB: a
// fourth's divisor in a room, 41 and 47 dB down. A horn's or a tuba's weak
// first partial has a strong second beside it.
constexpr double kFirstTwoRangeDb = 35.0;
// A peak between the first harmonics (below kStrayReach times f0, not under
// half of it), within kStrayLevelDb of the spectrum's loudest bin, is a
// partial of another tone: the third of a chord, or the fifth of an octave
// and fifth, where their common divisor is no harmonic's. It must lie
// further from each harmonic than kStrayApart (a ratio, 75 cents: more than
// the widest vibrato a room leaves after the reading along the pitch) and
// kStrayAwayHz: a bowed tone's level swings a few times a second, which
// puts sidebands up to some 20 Hz either side of each partial (a cello's
// g3: 9.4 and 18.8 Hz off, 14 and 20 dB down).
constexpr double kStrayApart = 1.045;
constexpr double kStrayAwayHz = 20.0;
constexpr double kStrayLevelDb = 20.0;
constexpr double kStrayReach = 4.5;
// Within this ratio of a harmonic (two semitones), a stray peak must stand
// within kStrayNearLevelDb of the loudest bin: a room's modes, rung by a
// plucked string's attack, ring beside its partials 15 to 20 dB down (a
// guitar's h3 through a room: 225 Hz beside 247 Hz, -15 dB). A chord's
// tones a second or more apart are about as loud as each other.
constexpr double kStrayNearRatio = 1.1225;
constexpr double kStrayNearLevelDb = 10.0;
// A peak within kSidebandHz of a partial, mirrored on its other side by a
// peak at most kMirrorDb weaker, is a sideband of that partial: a level
// swinging up to some 50 times a second (a pizzicato's body, a harp's
// string, a room's flutter, beating layers) puts pairs of them either side
// of each partial (a pizzicato's c4: 14 Hz apart, 12 to 20 dB down, out to
// 42 Hz). Another tone's partial stands alone.
// A stray peak that falls this many dB more than the strongest harmonic
// from the first half of the stretch to the second belongs to the attack
// (a harp's g2 rings at 2.39 f0, 15 dB down, falling 5.7 dB more than its
// second harmonic within the stretch, 10 dB through a room). A piano
// chord's partials fall against each other by 4 dB at most.
constexpr double kAttackFadeDb = 5.0;
constexpr double kSidebandHz = 60.0;
constexpr double kMirrorDb = 10.0;
// Where the peaks in two or more of the first kSplitJudged harmonics'
// bands, each within kStrayLevelDb of the loudest bin, lie further than
// this (a ratio, 40 cents) from their harmonics, the partials fit the
// series only loosely: a chord's tones over a divisor that is none of
// theirs (44 to 135 cents off). A real tone's partials stand within 31
// cents, and only one of them that far (a horn's pedal note). The same
// holds for a stiff string's partials against the stretching fitted to
// them.
constexpr double kOffSeriesRatio = 1.0234;
constexpr double kOffLevelDb = 20.0;
constexpr int kFewestOffHarmonics = 2;
// Two peaks in one harmonic's band (out to kStrayApart either side) more
// than 60 cents apart (a ratio), the weaker within kSplitLevelDb of the
// stronger and parted from it by a dip kSplitDipDb under the weaker, are
// two tones whose common pitch lies between them (a semitone's two tones
// are 100 cents apart; a sampled instrument's layers, a section's players,
// what a room leaves of vibrato, some 30 cents at most). Two such
// harmonics of the first kSplitJudged make several tones.
constexpr double kSplitRatio = 1.0353;
constexpr double kSplitLevelDb = 10.0;
constexpr double kSplitDipDb = 6.0;
constexpr std::size_t kSplitJudged = 8;
constexpr int kFewestSplitHarmonics = 2;
// A harmonic counts as split only where its stronger peak stands within
// this many dB of the loudest bin: another tone so close splits the strong
// partials too.
constexpr double kSplitRangeDb = 20.0;
// A peak under the fundamental, more than kStrayNearLevelDb under the
// loudest, is another tone's only where a peak at its octave stands within
// this many dB of it: a lower tone's second partial, which a voice, a
// string or a pipe has at most some 20 dB under its first.
constexpr double kCompanionDb = 25.0;
// A tone is an octave below the pitch found when the partials halfway
// between the first kOctaveBelowJudged harmonics carry at least
// -kOddShareDb of their power and kFewestStandingOdd of them stand
// kOddAboveFloorDb above the floor between them: weak odd harmonics
// (a horn's, a bassoon's low notes), not the room's spread.
constexpr std::size_t kOctaveBelowJudged = 8;
constexpr double kOddShareDb = 30.0;
constexpr double kOddAboveFloorDb = 20.0;
constexpr int kFewestStandingOdd = 2;
// A chord's common divisor read as a tone: its first harmonic, and every
// harmonic that is no multiple of the chord's tones (two or more of
// harmonics 2 to kHighestChordRoot, within kChordToneRangeDb), lie
// kChordAbsentDb under the strongest and stand less than kPartialStandsDb
// above the spectrum halfway to the next harmonics. A real tone's weak
// partials stand out of it by 18 dB and more (a choir's c3, its fifth and
// seventh 17 dB down; a bassoon's or a double bass's first partial 24 dB
// down); where no tone has a partial, a room's spread lies within a few dB
// of its surroundings.
constexpr double kChordAbsentDb = 15.0;
constexpr double kPartialStandsDb = 10.0;
// A place between the harmonics is read no further from it than this
// share of the distance to the next place.
constexpr double kFractionReach = 0.25;
// Strong harmonics (within kChordToneRangeDb) that a stiff string's fit
// placed more than kOffSeriesRatio off the stretch of both their
// neighbours were taken from another tone's partials: this many make
// several tones.
constexpr int kFewestDisplaced = 2;
// Another tone at p/q times f0 (read from the strongest harmonic's peak),
// whose partials lie between the harmonics:
// kFewestOtherPartials of them within kChordToneRangeDb of the strongest
// harmonic, each standing kPartialStandsDb above the fractions of f0
// beside it that belong to neither tone, and not fading against the
// strongest harmonic by kAttackFadeDb (a low pizzicato's body rings at 4/3
// and 16/3 of its d#2, 17 and 19 dB down, falling 7 to 9 dB more than its
// fundamental within the stretch).
struct OtherToneRatio {
    std::size_t p, q;
};
// 5/2 and 12/5: the third of a triad read over its fifth's divisor (a
// choir's g3 b3 d4 as g2).
constexpr OtherToneRatio kOtherToneRatios[] = {{3, 2}, {4, 3}, {5, 4}, {6, 5}, {5, 2}, {12, 5}};
constexpr int kFewestOtherPartials = 2;
// Over the octave under f0, a chord's root on an odd place (the third of a
// triad read over its fifth's divisor: a choir's b3 over g1, its first
// partial 22 dB under the strongest) counts within this many dB of the
// strongest on its own level.
constexpr double kOddRootRangeDb = 25.0;

} // namespace analyse
