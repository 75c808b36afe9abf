// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the note finder (NoteFinder.h) needs of a recording, kept while it
// streams by: the level per hop of 10 ms and the pitch every few hops, so a
// file of any length costs a few numbers per hop; each note is then read on
// its own.

#include <cstddef>
#include <span>
#include <vector>

namespace analyse {

// The channels of a recording (or of one sound), each of the same length.
using Channels = std::vector<std::span<const float>>;

struct SampleRange {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// One note of a recording. Its stretch lies `settled` samples or more after
// its begin: before that, the tail of the note before may still sound.
// `pitch`: what the note finder heard (Hz; 0: nothing clear).
struct NoteRange {
    SampleRange range;
    std::size_t settled = 0;
    double pitch = 0.0;
};

// The level of a recording fed block by block. Each frame's level is the
// power about the frame's own mean, so an offset adds nothing; runs of one
// repeated sample value (digital silence, at whatever value) are left out
// altogether, so the step from an offset into digital zeros is no sound.
class LevelMeter {
public:
    LevelMeter(std::size_t channels, double rate);

    // Frames one after another, the channels interleaved.
    void feed(std::span<const float> interleaved);
    // The channels side by side, each `frames` long, from `from` on.
    void feed(const Channels &channels, std::size_t from, std::size_t frames);

    // The notes (NoteFinder.h), judged on the power and the pitch of all
    // channels. Call once all is fed.
    std::vector<NoteRange> notes();

    // Each channel's mean within `range`, digital silence left out: the
    // offset of that sound alone.
    std::vector<double> offsets(SampleRange range) const;

    std::size_t frames() const { return m_position; }

private:
    void closeRun();
    void pitchFrame();
    std::size_t m_channels;
    double m_rate;
    std::size_t m_hop;
    std::size_t m_leastRun;
    std::size_t m_position = 0;
    // Per hop, and per hop and channel: the count of samples that are not
    // digital silence, their sum and their sum of squares.
    std::vector<double> m_count, m_sum, m_squares;
    // The run of one repeated frame that the last frames belong to.
    std::vector<float> m_runValue;
    std::size_t m_runBegin = 0;
    // The last m_pitchFrame samples of each channel, a ring, and the pitch
    // of each frame ending every m_pitchStep samples (Hz, 0: none).
    std::size_t m_pitchFrame;
    std::size_t m_pitchStep;
    std::size_t m_untilPitch = 1; // frames to the next pitch, once the ring is full
    std::vector<std::vector<float>> m_ring;
    std::vector<float> m_frame; // the ring's channels in order, for one frame
    std::vector<float> m_pitch;
};

// The notes of channels held in memory.
std::vector<NoteRange> findNotes(const Channels &channels, double rate);

// The pitch of one frame per channel, each of the same length, their
// difference functions added (channels combined by power); 0 when no
// clear period between kLowestPitchHz and kHighestToneHz shows.
double framePitch(const Channels &frame, double rate);

} // namespace analyse
