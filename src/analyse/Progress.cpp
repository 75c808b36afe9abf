// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/Progress.h"

#include <ostream>

namespace analyse {

void Progress::step(std::size_t done, const std::string &path, const std::string &result) {
    if (!m_bar) {
        m_err << done << '/' << m_total << ' ' << path << ": " << result << '\n';
        return;
    }
    // Division rounds down, so the bar is full only at the last file: 11 of 12 gives 110 / 12 = 9
    // marks. The total is at least kBarFrom here, never zero; `done` must not exceed it, or the
    // padding count below wraps around.
    const std::size_t filled = done * kBarWidth / m_total;
    const std::string bar = '[' + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') +
                            "] " + std::to_string(done) + '/' + std::to_string(m_total) + ' ' +
                            result;
    if (m_inPlace) {
        // The escape sequence clears what a longer previous result left behind.
        m_err << '\r' << bar << "\x1b[K" << std::flush;
        m_open = true;
    } else {
        m_err << bar << '\n';
    }
}

void Progress::message(const std::string &text) {
    finish();
    m_err << "klano-analyse: " << text << '\n';
}

void Progress::finish() {
    // Only a bar drawn in place leaves its line open, so further calls print nothing.
    if (m_open)
        m_err << '\n';
    m_open = false;
}

} // namespace analyse
