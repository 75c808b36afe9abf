// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a recording into memory, one sample vector per channel, through
// libsndfile (WAV, FLAC, AIFF, Ogg Vorbis, Opus, MP3 and whatever else the
// installed library reads).

#include <cstddef>
#include <filesystem>
#include <variant>
#include <vector>

namespace analyse {

// Recordings longer than this are read only this far: a single tone needs
// far less, and an hour of audio must not fill the memory.
constexpr double kLongestReadSeconds = 60.0;
constexpr long long kMostFrames = 1LL << 23; // 32 MB of samples

// Two neighbouring samples this close to full scale, on the same side, are
// taken for clipping: a normalised recording touches full scale in one
// sample at most.
constexpr float kClipLevel = 0.999f;

struct Recording {
    std::vector<std::vector<float>> channels; // each of the same length
    double rate = 0.0;
    bool shortened = false;    // longer than kLongestReadSeconds (or kMostFrames)
    std::size_t clipped = 0;   // samples in runs at full scale
    std::size_t notFinite = 0; // NaN or infinite samples (float files)

    std::size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

enum class ReadError {
    Missing,  // no such file, or not a plain file
    Empty,    // zero bytes
    NotAudio, // libsndfile cannot read it
    NoFrames, // a valid header with no samples behind it
};

std::variant<Recording, ReadError> readRecording(const std::filesystem::path &path);

} // namespace analyse
