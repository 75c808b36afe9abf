// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recordings a run reads: the files named on the command line, and in
// each folder named there its audio files, sorted by name as the viewer
// sorts (letters without regard to case first, then exactly). Sub-folders
// are not read; they and the other files of the folder are named, one line
// each, and skipped; hidden files (a leading ".", such as the "._" copies a
// Mac leaves) are passed over silently, as the viewer passes them over.

#include <string>
#include <vector>

namespace analyse {

struct InputFiles {
    std::vector<std::string> files;   // in order, each folder's files where it stood
    std::vector<std::string> skipped; // one German line each, without the program's name
};

// Whether a file name ends in an extension of a format libsndfile reads
// ("wav", "flac", "aiff", "ogg", "opus", "mp3" …), in either case.
bool audioFileName(const std::string &name);

InputFiles expandInputs(const std::vector<std::string> &arguments);

} // namespace analyse
