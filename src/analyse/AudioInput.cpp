// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/AudioInput.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace analyse {

std::variant<Recording, ReadError> readRecording(const std::filesystem::path &path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return ReadError::Missing;
    if (std::filesystem::file_size(path, error) == 0 || error)
        return error ? ReadError::Missing : ReadError::Empty;

    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE *)> file(sf_open(path.c_str(), SFM_READ, &info),
                                                            sf_close);
    if (!file || info.channels < 1 || info.samplerate < 1)
        return ReadError::NotAudio;
    if (info.frames <= 0)
        return ReadError::NoFrames;

    Recording recording;
    recording.rate = info.samplerate;
    // At very high sample rates a minute is still too much to hold.
    const sf_count_t limit = std::min<sf_count_t>(
        static_cast<sf_count_t>(kLongestReadSeconds * info.samplerate), kMostFrames);
    const sf_count_t wanted = std::min<sf_count_t>(info.frames, limit);
    recording.shortened = info.frames > limit;
    const int channels = info.channels;
    recording.channels.assign(std::size_t(channels), {});
    for (auto &channel : recording.channels)
        channel.reserve(static_cast<std::size_t>(wanted));

    constexpr sf_count_t block = 8192;
    std::vector<float> buffer(static_cast<std::size_t>(block * channels));
    std::vector<int> clipRun(std::size_t(channels), 0); // +n: n samples at +full, -n at -full
    sf_count_t done = 0;
    while (done < wanted) {
        const sf_count_t got =
            sf_readf_float(file.get(), buffer.data(), std::min(block, wanted - done));
        if (got <= 0)
            break;
        for (sf_count_t f = 0; f < got; ++f) {
            for (int c = 0; c < channels; ++c) {
                float v = buffer[static_cast<std::size_t>(f * channels + c)];
                int &run = clipRun[std::size_t(c)];
                if (!std::isfinite(v)) {
                    ++recording.notFinite;
                    v = 0.0f;
                }
                const int side = v >= kClipLevel ? 1 : v <= -kClipLevel ? -1 : 0;
                if (side == 0 || (run != 0 && (run > 0) != (side > 0))) {
                    run = side;
                } else {
                    run += side;
                    // The first two samples of a run count at once.
                    if (run == 2 || run == -2)
                        recording.clipped += 2;
                    else if (std::abs(run) > 2)
                        ++recording.clipped;
                }
                recording.channels[std::size_t(c)].push_back(v);
            }
        }
        done += got;
    }
    if (recording.frames() == 0)
        return ReadError::NoFrames;
    return recording;
}

} // namespace analyse
