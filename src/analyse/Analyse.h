// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole command `klano-analyse`, with its streams handed in so that it
// can run inside a test as well as from main().

#include <iosfwd>
#include <string>
#include <vector>

namespace analyse {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1; // a file could not be analysed or written
constexpr int kExitUsage = 2;      // wrong call, or CONTENTS exists without --force

// `arguments` without the program name. Help and version go to `out`,
// progress and messages to `err`. With `terminal` the progress bar for many
// files is redrawn in place instead of one line per file.
int runAnalyse(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
               bool terminal = false);

} // namespace analyse
