// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instrument folder a run writes or adds to: which tones can go into it
// (a name that would make the viewer find another file, a note the folder
// has, an existing tone file), the new CONTENTS (the rows it had, the new
// ones, in pitch order, numbered anew), and writing it all so that a run cut
// short leaves a folder the viewer reads (AtomicFile.h). Nothing is
// deleted: what a run replaces, a tone file or the CONTENTS whose rows it
// drops, is kept in the sub-folder "Ersetzt" (kKeptFolder), whose name holds
// no digit and so never a tone's name.

#include "analyse/core/ToneAnalysis.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace analyse {

inline constexpr const char *kKeptFolder = "Ersetzt";

struct Tone {
    std::size_t input = 0; // position in the list of files read
    std::string path;
    std::string label; // the path, with the tone's time when the file holds several
    ToneAnalysis analysis;
    int midi = 0;
    std::string name;
    std::string file; // "NAME Ton.txt"
};

enum class WriteMode {
    New,     // a new instrument: an existing CONTENTS stops the run
    Force,   // a new CONTENTS of this run's tones only (--force)
    Add,     // the rows there are stay, notes the folder has are kept (--add)
    Replace, // the same, and this run's take replaces the folder's (--replace)
};

struct FolderResult {
    std::size_t written = 0; // tone files written
    bool failed = false;     // some tone is not written, or nothing is
    bool usage = false;      // CONTENTS exists, and the mode is New
};

// Writes `tones`, one per note, into `folder`; a summary on `out`, what is
// not written (and why) on `err`.
FolderResult writeInstrument(const std::filesystem::path &folder, const std::string &instrument,
                             WriteMode mode, std::vector<Tone> tones, std::ostream &out,
                             std::ostream &err);

// The message of an existing CONTENTS that a run without --add or --force
// meets.
std::string contentsExistsText(const std::filesystem::path &contents);

} // namespace analyse
