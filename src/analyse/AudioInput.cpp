// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/AudioInput.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace analyse {

namespace {

// Reads a recording through one libsndfile handle that the Recording owns until it is destroyed.
// Opening it runs readThrough once over all samples, which feeds the level meter and counts
// clipped and invalid ones. Only after that pass can sounds() and read() rely on the meter for
// ranges and channel offsets. Samples are handled in blocks of this many frames, so the buffer
// does not grow with the file.
constexpr sf_count_t kBlockFrames = 8192;

// Whether libsndfile's account of the header says the data is longer than
// the file holds: "data : 176400 (should be 58770)". Streaming writers that
// leave the length unknown (0 or all ones) are not cut short.
bool headerPromisesMore(SNDFILE *file) {
    // One byte less than the array is offered to libsndfile, so the text stays terminated however
    // long the log is.
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log - 1);
    const std::string text(log);
    for (const char *chunk : {"data :", "SSND :"}) {
        for (std::size_t at = text.find(chunk); at != std::string::npos;
             at = text.find(chunk, at + 1)) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
            const std::size_t should = line.find("(should be ");
            if (should == std::string::npos)
                continue;
            const unsigned long long said =
                std::strtoull(line.c_str() + std::strlen(chunk), nullptr, 10);
            // The 11 skips "(should be ". In "data : 176400 (should be 58770)" said is 176400 and
            // real is 58770, so the file counts as cut short. A said of 0 can never exceed real.
            const unsigned long long real = std::strtoull(line.c_str() + should + 11, nullptr, 10);
            if (said > real && said != 0xFFFFFFFFull && said != 0xFFFFFFFFFFFFFFFFull)
                return true;
        }
    }
    return false;
}

} // namespace

Recording::Recording(sf_private_tag *file, std::size_t channels, double rate)
    : m_file(file), m_channels(channels), m_rate(rate), m_meter(channels, rate) {}

Recording::~Recording() {
    sf_close(m_file);
}

std::variant<std::unique_ptr<Recording>, ReadError>
Recording::open(const std::filesystem::path &path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return ReadError::Missing;
    // On failure file_size sets error and returns the largest value, not 0, so the two cases stay
    // apart: Missing for an error, Empty for zero bytes.
    if (std::filesystem::file_size(path, error) == 0 || error)
        return error ? ReadError::Missing : ReadError::Empty;
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return ReadError::NotAudio;
    return scan(file);
}

std::variant<std::unique_ptr<Recording>, ReadError> Recording::scan(sf_private_tag *file) {
    SF_INFO info{};
    sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        return ReadError::NotAudio;
    }
    std::unique_ptr<Recording> recording(
        new Recording(file, std::size_t(info.channels), double(info.samplerate)));
    if (info.frames <= 0)
        return ReadError::NoFrames;
    // An MPEG stream's frame count is no count but an estimate from its
    // size and bitrate unless a tag at its start says better: a complete
    // MP3 without that tag (as sox writes one) reads a few hundred frames
    // short of it. So only a header's own length can tell that an MP3 is
    // cut short; its estimate cannot.
    const bool estimated = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    recording->readThrough(estimated ? 0 : info.frames);
    if (recording->frames() == 0)
        return ReadError::NoFrames;
    return recording;
}

void Recording::readThrough(long long headerFrames) {
    const std::size_t channels = m_channels;
    std::vector<float> buffer(std::size_t(kBlockFrames) * channels);
    std::vector<int> clipRun(channels, 0); // +n: n samples at +full, -n at -full
    sf_count_t got = 0;
    while ((got = sf_readf_float(m_file, buffer.data(), kBlockFrames)) > 0) {
        const std::size_t samples = std::size_t(got) * channels;
        for (std::size_t i = 0, c = 0; i < samples; ++i, c = c + 1 == channels ? 0 : c + 1) {
            float v = buffer[i];
            int &run = clipRun[c];
            if (!std::isfinite(v)) {
                ++m_notFinite;
                v = 0.0f;
            }
            const int side = v >= kClipLevel ? 1 : v <= -kClipLevel ? -1 : 0;
            if (side == 0 || (run != 0 && (run > 0) != (side > 0))) {
                run = side;
            } else {
                run += side;
                // The first two samples of a run count at once.
                if (run == 2 || run == -2)
                    m_clipped += 2;
                else if (std::abs(run) > 2)
                    ++m_clipped;
            }
        }
        m_meter.feed(std::span<const float>(buffer.data(), samples));
    }
    m_truncated = (long long)(m_meter.frames()) < headerFrames || headerPromisesMore(m_file);
}

std::vector<std::vector<float>> Recording::read(SampleRange range) {
    std::vector<std::vector<float>> channels(m_channels);
    if (sf_seek(m_file, sf_count_t(range.begin), SEEK_SET) < 0)
        return {};
    for (auto &channel : channels)
        channel.resize(range.length);
    std::vector<float> buffer(std::size_t(kBlockFrames) * m_channels);
    std::size_t done = 0;
    while (done < range.length) {
        const sf_count_t want = std::min<sf_count_t>(kBlockFrames, sf_count_t(range.length - done));
        const sf_count_t got = sf_readf_float(m_file, buffer.data(), want);
        if (got <= 0)
            break;
        for (std::size_t c = 0; c < m_channels; ++c) {
            float *const into = channels[c].data() + done;
            const float *from = buffer.data() + c;
            for (std::size_t f = 0; f < std::size_t(got); ++f, from += m_channels)
                into[f] = std::isfinite(*from) ? *from : 0.0f;
        }
        done += std::size_t(got);
    }
    if (done < range.length)
        return {};
    return channels;
}

} // namespace analyse
