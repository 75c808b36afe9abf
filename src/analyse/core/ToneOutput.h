// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing what the analysis found in the viewer's formats: the note name, the
// tone file's lines and the fixed-column CONTENTS line. Independent of the
// C locale: numbers always carry a decimal point.

#include "analyse/core/ToneAnalysis.h"

#include <optional>
#include <string>
#include <vector>

namespace analyse {

// German names "c c# d d# e f f# g g# a a# h" (h is B natural; b and as
// would read as B flat and A flat) and the octave number; a4 (MIDI 69) is
// 440 Hz and middle c (MIDI 60) is c4.
std::string noteName(int midi);
// The nearest equal-tempered note to a frequency, as a MIDI number.
int nearestMidi(double frequency);
double equalTemperedFrequency(int midi);
// The notes whose names fit the three characters of the "Ton" column.
constexpr int kLowestNameableMidi = 12;   // c0
constexpr int kHighestNameableMidi = 119; // h8

// `value` with `decimals` digits after the point, or with fewer when that
// does not fit `width` characters; right-aligned to `width`. Nothing when
// even no decimals do not fit.
std::optional<std::string> fixedRight(double value, int width, int decimals);

// One line per harmonic: the level in characters 1-10 and the phase in
// characters 11-20, each left-aligned with two and four decimals, LF ends.
std::string toneFileText(const std::vector<Harmonic> &harmonics);

struct ContentsRow {
    std::string tone; // note name, at most three characters
    int number = 0;   // running number, 1 ... 999
    int harmonics = 0;
    double rmsDbfs = 0.0;
    double nominal = 0.0;  // equal-tempered frequency of the note
    double measured = 0.0; // f0
    std::string archive;   // ten characters for positions 36-45, not shown
    double start = 0.0;
    double duration = 0.0;
    double centroid = 0.0;
};

// The 67-character line with every field at its columns. Nothing when a
// value does not fit its field (a number above 999, a name of more than
// three characters).
std::optional<std::string> contentsLine(const ContentsRow &row);

// "[XY-0007] ": the first two ASCII letters of the instrument name (or
// "KA"), upper case, and the running number: the archive code of the
// database's CONTENTS lines.
std::string archiveCode(const std::string &instrument, int number);

// Whether `name` contains `part`, ASCII letters compared without regard to
// case: the viewer's rule for finding a tone's file (tone names are plain
// ASCII). A name of blanks only stands in no name.
bool containsIgnoringCase(const std::string &name, const std::string &part);

} // namespace analyse
