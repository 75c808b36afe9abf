// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Following the pitch of a tone through a stretch, for the stretch stage
// (whole cycles of a vibrato) and for reading the stretch along it
// (ReadAlong.h).

#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace analyse::dsp {

// The phase of the fundamental followed through a stretch, frame by frame:
// frames of kTrackFramePeriods periods (at least kTrackShortestFrameSeconds)
// every kTrackHopPeriods periods (at most kTrackLongestHopSeconds), each
// giving the phase of the first kTrackHarmonics harmonics at its centre. Their
// advance from frame to frame, unwrapped against the fundamental's, is the
// number of cycles the tone has made.
struct PitchTrack {
    std::vector<double> centre;    // samples from the start of the sound
    std::vector<double> cycles;    // of the fundamental, at each centre
    std::vector<double> frequency; // Hz, from each centre to the next
    double spread = 0.0;           // RMS of the frame-to-frame frequency, relative to its mean
};

PitchTrack trackPitch(std::span<const float> x, std::size_t from, std::size_t to, double rate,
                      double f0);

// Within [from, to): the times (samples) at which the pitch rises through
// its mean, each the start of a whole cycle of the vibrato; between two of
// them the mean pitch is the vibrato's centre.
std::vector<double> vibratoCycleStarts(const PitchTrack &track, double from, double to);

// The cycle count of a track at a position, linear between its frames and
// continued at the end frames' speed beyond them.
class CycleClock {
public:
    explicit CycleClock(const PitchTrack &track) : m_track(track) {}

    double at(double position) {
        const auto &c = m_track.centre;
        while (m_k + 2 < c.size() && position > c[m_k + 1])
            ++m_k;
        return m_track.cycles[m_k] + (position - c[m_k]) * slope(m_k);
    }

    // The position where the count reaches `cycles`; positions asked for
    // must not decrease.
    double positionOf(double cycles) {
        const auto &y = m_track.cycles;
        while (m_k + 2 < y.size() && cycles > y[m_k + 1])
            ++m_k;
        const double s = slope(m_k);
        return m_track.centre[m_k] + (s > 0.0 ? (cycles - y[m_k]) / s : 0.0);
    }

    void restart() { m_k = 0; }

private:
    double slope(std::size_t k) const {
        return (m_track.cycles[k + 1] - m_track.cycles[k]) /
               (m_track.centre[k + 1] - m_track.centre[k]);
    }
    const PitchTrack &m_track;
    std::size_t m_k = 0;
};

} // namespace analyse::dsp
