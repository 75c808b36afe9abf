// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of klano-analyse: its help text and its options.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace analyse {

extern const char *const kHelp;

struct Options {
    std::string instrument;
    std::string out;
    bool force = false;
    bool add = false;     // keep the folder's rows and notes
    bool replace = false; // with add: this run's take replaces the folder's
    bool help = false;
    bool version = false;
    unsigned jobs = 0; // 0: as many as there are cores
    std::vector<std::string> files;
};

// Whether a name can be a folder and the start of file names.
bool acceptableInstrumentName(const std::string &name);

// Nothing after a message on `err` when the call is wrong.
std::optional<Options> parseArguments(const std::vector<std::string> &arguments, std::ostream &err);

} // namespace analyse
