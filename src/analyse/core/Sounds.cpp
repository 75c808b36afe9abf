// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Sounds.h"

#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>

namespace analyse {

// Cuts a recording into its sounds by level, from figures gathered in one pass without keeping the
// samples. Each feed adds to a count per hop and to sums and squares per hop and channel, and
// closeRun takes long constant stretches out again. sounds() closes the last run, turns the
// figures into levels and picks the ranges; offsets() gives the mean of each channel over such a
// range. offsets() does not close a run itself, so it should follow sounds(), or a constant
// stretch at the end still counts.
LevelMeter::LevelMeter(std::size_t channels, double rate)
    : m_channels(std::max<std::size_t>(1, channels)),
      m_hop(std::max<std::size_t>(1, std::size_t(rate * kLevelHopSeconds))),
      m_leastRun(std::max<std::size_t>(2, std::size_t(rate * kDigitalSilenceSeconds))),
      m_runValue(m_channels, 0.0f) {}

void LevelMeter::feed(std::span<const float> interleaved) {
    const std::size_t frames = interleaved.size() / m_channels;
    std::vector<float> clean(m_channels);
    for (std::size_t f = 0; f < frames; ++f) {
        // Samples that are no numbers count as zero.
        for (std::size_t c = 0; c < m_channels; ++c) {
            // One NaN would spoil the sums of its whole hop, and as it equals nothing, not even
            // itself, it would also break up a run.
            const float v = interleaved[f * m_channels + c];
            clean[c] = std::isfinite(v) ? v : 0.0f;
        }
        const float *frame = clean.data();
        const std::size_t hop = m_position / m_hop;
        // The position grows by one frame at a time, so one new hop is always enough.
        if (hop >= m_count.size()) {
            m_count.push_back(0.0);
            m_sum.resize(m_sum.size() + m_channels, 0.0);
            m_squares.resize(m_squares.size() + m_channels, 0.0);
        }
        if (m_position == 0 || !std::equal(frame, frame + m_channels, m_runValue.begin())) {
            // Must come before the new value is copied, since the old one is what gets subtracted.
            // The current frame is not yet counted in m_position and so stays out of the run.
            closeRun();
            std::copy(frame, frame + m_channels, m_runValue.begin());
            m_runBegin = m_position;
        }
        m_count[hop] += 1.0;
        for (std::size_t c = 0; c < m_channels; ++c) {
            m_sum[hop * m_channels + c] += frame[c];
            m_squares[hop * m_channels + c] += double(frame[c]) * frame[c];
        }
        ++m_position;
    }
}

// Interleaves in blocks to keep the buffer small. Runs continue across blocks because their state
// lives in the members. Each channel must hold at least from + frames samples.
void LevelMeter::feed(const Channels &channels, std::size_t from, std::size_t frames) {
    constexpr std::size_t kBlock = 4096;
    std::vector<float> buffer;
    for (std::size_t done = 0; done < frames; done += kBlock) {
        const std::size_t count = std::min(kBlock, frames - done);
        buffer.resize(count * m_channels);
        for (std::size_t f = 0; f < count; ++f)
            for (std::size_t c = 0; c < m_channels; ++c)
                buffer[f * m_channels + c] = channels[c][from + done + f];
        feed(buffer);
    }
}

// A run long enough to be digital silence is taken out of the hops it
// covers; its value is one number per channel, so that costs little.
void LevelMeter::closeRun() {
    if (m_position - m_runBegin < m_leastRun)
        return;
    for (std::size_t i = m_runBegin; i < m_position;) {
        const std::size_t hop = i / m_hop;
        // Splits the run at hop borders: with hops of 480, a run from 400 to 1000 takes 80, 480
        // and 40 frames out of three hops.
        const std::size_t end = std::min(m_position, (hop + 1) * m_hop);
        const double k = double(end - i);
        m_count[hop] -= k;
        for (std::size_t c = 0; c < m_channels; ++c) {
            const double v = m_runValue[c];
            m_sum[hop * m_channels + c] -= k * v;
            m_squares[hop * m_channels + c] -= k * v * v;
        }
        i = end;
    }
    // Keeps a second call from subtracting the same run twice.
    m_runBegin = m_position;
}

std::vector<SampleRange> LevelMeter::sounds() {
    closeRun();
    std::vector<SampleRange> sounds;
    const std::size_t n = m_position;
    const std::size_t hops = m_count.size();
    const std::size_t span =
        std::max<std::size_t>(1, std::size_t(std::lround(kLevelFrameSeconds / kLevelHopSeconds)));
    std::vector<double> level(hops, 0.0);
    for (std::size_t k = 0; k < hops; ++k) {
        const std::size_t last = std::min(hops, k + span);
        double count = 0.0;
        for (std::size_t h = k; h < last; ++h)
            count += m_count[h];
        // Frames emptied by digital silence stay at level zero, and nothing is divided by a zero
        // count.
        if (count < 2.0)
            continue;
        double power = 0.0;
        for (std::size_t c = 0; c < m_channels; ++c) {
            double sum = 0.0, squares = 0.0;
            for (std::size_t h = k; h < last; ++h) {
                sum += m_sum[h * m_channels + c];
                squares += m_squares[h * m_channels + c];
            }
            const double mean = sum / count;
            // This is the variance, so a constant offset adds no level: a steady 0.5 gives 0.25 -
            // 0.25 = 0. Rounding can push it just below zero, hence the max.
            power += std::max(0.0, squares / count - mean * mean);
        }
        level[k] = power / double(m_channels);
    }
    const double loudest = hops ? *std::max_element(level.begin(), level.end()) : 0.0;
    const double silence = std::pow(10.0, kSilenceDb / 10.0);
    if (!(loudest > silence))
        return sounds;
    const double threshold = std::max(loudest * std::pow(10.0, -kSoundRangeDb / 10.0), silence);
    // A sound needs this higher level to open but only `threshold` to go on, so noise hovering
    // about the lower one opens none.
    const double rise =
        std::max(loudest * std::pow(10.0, -(kSoundRangeDb - kSoundRiseDb) / 10.0), silence);
    const std::size_t leastGap = std::size_t(std::ceil(kLeastGapSeconds / kLevelHopSeconds));
    std::size_t k = 0;
    std::size_t free = 0; // the first frame after the sound before
    while (k < hops) {
        while (k < hops && !(level[k] > rise))
            ++k;
        if (k == hops)
            break;
        std::size_t begin = k;
        // Goes back over the soft beginning of the sound, but not into frames already used by the
        // one before.
        while (begin > free && level[begin - 1] > threshold)
            --begin;
        std::size_t end = k; // last loud frame
        while (k < hops) {
            if (level[k] > threshold) {
                end = k;
                // With leastGap = 3 and the last loud frame at 10, three quiet frames are bridged
                // if 14 is loud again; if 14 is quiet too, the sound ends.
                ++k;
            } else if (k - end > leastGap) {
                break;
            } else {
                ++k;
            }
        }
        // A level covers `span` hops from its start, so the last loud frame reaches that far,
        // though not past the samples fed.
        const std::size_t from = begin * m_hop, to = std::min(n, (end + span) * m_hop);
        sounds.push_back({from, to - from});
        free = k;
    }
    return sounds;
}

std::vector<double> LevelMeter::offsets(SampleRange range) const {
    std::vector<double> means(m_channels, 0.0);
    const std::size_t first = range.begin / m_hop;
    // Rounded up, so the mean covers every hop the range touches: with hops of 480, the range 500
    // to 1000 is averaged over 480 to 1440.
    const std::size_t last =
        std::min(m_count.size(), (range.begin + range.length + m_hop - 1) / m_hop);
    double count = 0.0;
    for (std::size_t h = first; h < last; ++h) {
        count += m_count[h];
        for (std::size_t c = 0; c < m_channels; ++c)
            means[c] += m_sum[h * m_channels + c];
    }
    if (count > 0.0)
        for (double &m : means)
            m /= count;
    else
        std::fill(means.begin(), means.end(), 0.0);
    return means;
}

std::vector<SampleRange> findSounds(const Channels &channels, double rate) {
    if (channels.empty() || !(rate > 0.0))
        return {};
    LevelMeter meter(channels.size(), rate);
    // The first channel's length is used for all, so none may be shorter.
    meter.feed(channels, 0, channels.front().size());
    return meter.sounds();
}

} // namespace analyse
