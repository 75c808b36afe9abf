// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed columns of a tone file's line, beside the CONTENTS layout: one
// line per harmonic, the level in dB and then the phase in radians, each
// in a field of its own. Written once for the reader, which cuts the
// fields out of each line, and for klano-analyse, which writes them. Plain
// C++ without Qt, so the analyser can use it.

namespace tonefile {

struct Field {
    int pos1;     // first character, counted from 1
    int width;    // characters
    int decimals; // as klano-analyse writes them, left-aligned
};

constexpr Field kLevel{1, 10, 2};  // dB relative to the strongest harmonic
constexpr Field kPhase{11, 10, 4}; // radians in (-pi, pi]

} // namespace tonefile
