#pragma once
// Reading a recording into memory as mono samples, through libsndfile.

#include <filesystem>
#include <variant>
#include <vector>

namespace analyse {

// Recordings longer than this are read only this far: a single tone needs
// far less, and an hour of audio must not fill the memory.
constexpr double kLongestReadSeconds = 60.0;
constexpr long long kMostFrames = 1LL << 23; // 32 MB of samples

struct Recording {
    std::vector<float> samples; // mono: the channels averaged
    double rate = 0.0;
    bool shortened = false; // longer than kLongestReadSeconds (or kMostFrames)
};

enum class ReadError {
    Missing,  // no such file, or not a plain file
    Empty,    // zero bytes
    NotAudio, // libsndfile cannot read it
    NoFrames, // a valid header with no samples behind it
};

std::variant<Recording, ReadError> readRecording(const std::filesystem::path &path);

} // namespace analyse
