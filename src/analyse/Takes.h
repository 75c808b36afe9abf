// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where one run brings several takes of a note, the one that is written:
// the best by one rule, the same whatever the order of the files and the
// number of workers, because it looks only at what the takes measured and
// at their names.
//
// The rule, criterion by criterion, each as CONTENTS writes it:
//  1. the longer steady stretch ("Dauer", to the millisecond): more of the
//     tone held still;
//  2. more harmonics above the noise ("Obertöne"): over the same note the
//     take whose noise floor lies lower keeps more of them;
//  3. the higher level of the stretch ("Pegel", to 0.1 dB): further from
//     the noise;
//  4. the file whose path comes first in byte order, then the earlier
//     place in that file.

#include "analyse/FolderWriter.h"

#include <string>
#include <vector>

namespace analyse {

// Whether take `a` is to be kept rather than take `b` of the same note.
bool betterTake(const Tone &a, const Tone &b);

// Why `loser` is not kept where `winner` is, in German: "ihr ruhiger Teil
// ist kürzer (0,80 s gegen 1,00 s)".
std::string reasonNotKept(const Tone &loser, const Tone &winner);

struct TakesChosen {
    std::vector<Tone> kept; // one per note, in the order the notes first came
    // Every other take, each with its reason, in the order they came.
    std::vector<std::string> messages;
};

TakesChosen chooseTakes(std::vector<Tone> takes);

} // namespace analyse
