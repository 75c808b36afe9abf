// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What klano-analyse tells while it works.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace analyse {

// From this many files on, progress is shown as a bar.
constexpr std::size_t kBarFrom = 8;
constexpr std::size_t kBarWidth = 10;

// Progress on standard error: one line per file, or for many files a bar,
// redrawn in place on a terminal. Messages end a bar line first.
class Progress {
public:
    Progress(std::ostream &err, std::size_t total, bool terminal)
        : m_err(err), m_total(total), m_bar(total >= kBarFrom), m_inPlace(m_bar && terminal) {}

    // File `done` of all is analysed, with `result`.
    void step(std::size_t done, const std::string &path, const std::string &result);
    void message(const std::string &text);
    void finish();

private:
    std::ostream &m_err;
    std::size_t m_total;
    bool m_bar;
    bool m_inPlace;
    bool m_open = false;
};

} // namespace analyse
