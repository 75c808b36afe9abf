// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an audio file, through libsndfile's virtual I/O into
// the whole analysis the program runs: the first pass, each note read on
// its own and analysed. Nothing may crash or run away; every note lies
// within the recording, and every tone found has a finite fundamental in
// range and finite levels and phases.

#include "analyse/AudioInput.h"
#include "analyse/Workers.h"
#include "analyse/core/ToneAnalysis.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <variant>

namespace {

struct Bytes {
    const std::uint8_t *data;
    sf_count_t size;
    sf_count_t at = 0;
};

sf_count_t length(void *user) {
    return static_cast<Bytes *>(user)->size;
}

sf_count_t seek(sf_count_t offset, int whence, void *user) {
    Bytes &b = *static_cast<Bytes *>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? b.at : b.size;
    b.at = std::clamp<sf_count_t>(base + offset, 0, b.size);
    return b.at;
}

sf_count_t read(void *out, sf_count_t count, void *user) {
    Bytes &b = *static_cast<Bytes *>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, b.size - b.at);
    std::memcpy(out, b.data + b.at, std::size_t(n));
    b.at += n;
    return n;
}

sf_count_t write(const void *, sf_count_t, void *) {
    return 0;
}

sf_count_t tell(void *user) {
    return static_cast<Bytes *>(user)->at;
}

// What a fuzz run may cost: a compressed format can unpack a few bytes into
// hours of samples, and each of a thousand channels is analysed.
constexpr sf_count_t kMostFrames = sf_count_t(1) << 20;
constexpr int kMostChannels = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Bytes bytes{data, sf_count_t(size)};
    SF_VIRTUAL_IO io{length, seek, read, write, tell};
    SF_INFO info{};
    SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, &bytes);
    if (!file)
        return 0;
    if (info.frames > kMostFrames || info.channels > kMostChannels || info.samplerate < 1000 ||
        info.samplerate > 384000) {
        sf_close(file);
        return 0;
    }
    auto scanned = analyse::Recording::scan(file);
    if (std::holds_alternative<analyse::ReadError>(scanned))
        return 0;
    analyse::Recording &recording = *std::get<std::unique_ptr<analyse::Recording>>(scanned);
    if (recording.frames() > std::size_t(kMostFrames))
        return 0;
    const double seconds = double(recording.frames()) / recording.rate();
    const analyse::FileResult result = analyse::analyseOpened(recording);
    double previous = 0.0;
    for (const analyse::Sound &sound : result.sounds) {
        if (!(sound.begin >= previous && sound.end > sound.begin && sound.end <= seconds + 1e-9))
            std::abort();
        previous = sound.end;
        if (const auto *tone = std::get_if<analyse::ToneAnalysis>(&sound.result)) {
            if (!(tone->f0 >= analyse::kLowestToneHz && tone->f0 <= analyse::kHighestToneHz))
                std::abort();
            for (const analyse::Harmonic &h : tone->harmonics)
                if (!std::isfinite(h.levelDb) || !std::isfinite(h.phase))
                    std::abort();
        }
    }
    return 0;
}
