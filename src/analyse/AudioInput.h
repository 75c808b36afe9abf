// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a recording through libsndfile (WAV, FLAC, AIFF, Ogg Vorbis, Opus,
// MP3 and whatever else the installed library reads) in two passes: the
// whole file in blocks for the level and pitch that tell its notes, then
// each note on its own. Memory is bounded by what is read of one note
// (kLongestReadSeconds), not by the file.
#pragma once

#include "analyse/core/Sounds.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <variant>
#include <vector>

struct sf_private_tag;

namespace analyse {

// Two neighbouring samples this close to full scale, on the same side, are
// taken for clipping: a normalised recording touches full scale in one
// sample at most.
constexpr float kClipLevel = 0.999f;

enum class ReadError {
    Missing,  // no such file, or not a plain file
    Empty,    // zero bytes
    NotAudio, // libsndfile cannot read it
    NoFrames, // a valid header with no samples behind it
};

class Recording {
public:
    // Opened, and read once through: its level, clipping, invalid samples
    // and whether it ends early.
    static std::variant<std::unique_ptr<Recording>, ReadError>
    open(const std::filesystem::path &path);
    // The same, from a handle libsndfile opened (virtual I/O, say); takes
    // it over.
    static std::variant<std::unique_ptr<Recording>, ReadError> scan(sf_private_tag *file);
    ~Recording();
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

    double rate() const { return m_rate; }
    std::size_t channels() const { return m_channels; }
    std::size_t frames() const { return m_meter.frames(); }
    std::size_t clipped() const { return m_clipped; }     // samples in runs at full scale
    std::size_t notFinite() const { return m_notFinite; } // NaN or infinite (float files)
    // The file ends before its header says: cut short in copying or
    // writing.
    bool truncated() const { return m_truncated; }

    // What the first pass kept, for finding the notes.
    LevelMeter &meter() { return m_meter; }
    // The samples of `range`, each channel as it is, the samples that are no
    // numbers zero; empty when the file cannot be read there again.
    std::vector<std::vector<float>> read(SampleRange range);

private:
    Recording(sf_private_tag *file, std::size_t channels, double rate);
    void readThrough(long long headerFrames);
    sf_private_tag *m_file;
    std::size_t m_channels;
    double m_rate;
    LevelMeter m_meter;
    std::size_t m_clipped = 0;
    std::size_t m_notFinite = 0;
    bool m_truncated = false;
};

} // namespace analyse
