// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument folder a run writes: which tones can go into it (a name
// that would make the viewer find another file, an existing tone file
// without --force), then CONTENTS and the tone files. Nothing is deleted.

#include "analyse/core/ToneAnalysis.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace analyse {

struct Tone {
    std::size_t input = 0; // position on the command line
    std::string path;
    std::string label; // the path, with the tone's time when the file holds several
    ToneAnalysis analysis;
    int midi = 0;
    std::string name;
    std::string file; // "NAME Ton.txt"
};

struct FolderPlan {
    std::filesystem::path folder;
    std::string instrument;
    std::set<std::string> existing; // names in the folder before the run
    std::set<std::string> refused;  // existing tone files kept as they are
    bool failed = false;            // some tone is not written
};

// Leaves out of `tones` what cannot be written, each named on `err`.
FolderPlan planFolder(const std::filesystem::path &folder, const std::string &instrument,
                      bool force, std::vector<Tone> &tones, std::ostream &err);

// CONTENTS and the tone files, the tones in order of pitch; a summary on
// `out`. False when something could not be written (named on `err`).
bool writeFolder(const FolderPlan &plan, std::vector<Tone> &tones, std::ostream &out,
                 std::ostream &err);

} // namespace analyse
