// SPDX-License-Identifier: GPL-3.0-or-later
// Where the sounds of a recording lie, and where each one is steady.

#include "analyse/core/Spectral.h"
#include "analyse/core/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace analyse {

using namespace dsp;

namespace {

// A steady stretch lies within this many dB of the loudest frame.
constexpr double kSteadyRangeDb = 20.0;
constexpr double kShortestSteadySeconds = 0.1;
// Steadiness is judged over frames of at least this many periods: over a
// shorter frame the level of a low tone rises and falls with its own waves.
constexpr double kSteadyFramePeriods = 3.0;

} // namespace

std::vector<SampleRange> findSounds(const Channels &channels, double rate) {
    std::vector<SampleRange> sounds;
    if (channels.empty() || !(rate > 0.0))
        return sounds;
    const std::size_t n = channels.front().size();
    std::vector<double> cumulative(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double p = 0.0;
        for (const auto &channel : channels)
            p += double(channel[i]) * channel[i];
        cumulative[i + 1] = cumulative[i] + p / double(channels.size());
    }
    // The level every 10 ms over 50 ms, longer than a period of a0.
    const std::size_t hop = std::max<std::size_t>(1, std::size_t(rate * 0.01));
    const std::size_t span = std::max<std::size_t>(hop, std::size_t(rate * 0.05));
    const std::size_t frames = (n + hop - 1) / hop;
    std::vector<double> level(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        const std::size_t a = k * hop, b = std::min(n, a + span);
        level[k] = (cumulative[b] - cumulative[a]) / double(b - a);
    }
    const double loudest = frames ? *std::max_element(level.begin(), level.end()) : 0.0;
    if (!(loudest > std::pow(10.0, kSilenceDb / 10.0)))
        return sounds;
    const double threshold = std::max(loudest * std::pow(10.0, -kSoundRangeDb / 10.0),
                                      std::pow(10.0, kSilenceDb / 10.0));
    const std::size_t leastGap = std::size_t(std::ceil(kLeastGapSeconds * rate / double(hop)));
    std::size_t k = 0;
    while (k < frames) {
        while (k < frames && !(level[k] > threshold))
            ++k;
        if (k == frames)
            break;
        const std::size_t begin = k;
        std::size_t end = k; // last loud frame
        while (k < frames) {
            if (level[k] > threshold) {
                end = k;
                ++k;
            } else if (k - end > leastGap) {
                break;
            } else {
                ++k;
            }
        }
        const std::size_t from = begin * hop, to = std::min(n, end * hop + span);
        sounds.push_back({from, to - from});
    }
    return sounds;
}

std::optional<SampleRange> findSteadyWindow(const Channels &channels, double rate, double pitch) {
    const std::size_t samples = channels.front().size();
    double frameSeconds = 0.01;
    if (pitch > 0.0)
        frameSeconds = std::max(frameSeconds, kSteadyFramePeriods / pitch);
    const std::size_t frame =
        std::max<std::size_t>(1, static_cast<std::size_t>(rate * frameSeconds));
    const std::size_t frames = samples / frame;
    if (frames == 0)
        return std::nullopt;
    std::vector<double> level(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        double power = 0.0;
        for (const auto &channel : channels)
            power += variance(channel.subspan(k * frame, frame));
        level[k] = powerDb(power / double(channels.size()));
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    const std::size_t shortest =
        static_cast<std::size_t>(std::ceil(kShortestSteadySeconds * rate / double(frame)));

    // The longest run of frames whose levels stay within `tolerance` dB of
    // each other, by a sliding window with running minimum and maximum.
    auto longestRun = [&](double tolerance) {
        std::deque<std::size_t> lows, highs;
        std::size_t bestBegin = 0, bestLength = 0, begin = 0;
        for (std::size_t k = 0; k < frames; ++k) {
            if (level[k] < loudest - kSteadyRangeDb) {
                lows.clear();
                highs.clear();
                begin = k + 1;
                continue;
            }
            while (!lows.empty() && level[lows.back()] >= level[k])
                lows.pop_back();
            lows.push_back(k);
            while (!highs.empty() && level[highs.back()] <= level[k])
                highs.pop_back();
            highs.push_back(k);
            while (level[highs.front()] - level[lows.front()] > tolerance) {
                ++begin;
                if (lows.front() < begin)
                    lows.pop_front();
                if (highs.front() < begin)
                    highs.pop_front();
            }
            if (k + 1 - begin > bestLength) {
                bestLength = k + 1 - begin;
                bestBegin = begin;
            }
        }
        return SampleRange{bestBegin, bestLength};
    };

    // A steady tone stays within 2 dB; vibrato and bowing may need more.
    SampleRange run;
    for (double tolerance : {2.0, 4.0, 6.0}) {
        run = longestRun(tolerance);
        if (run.length >= 3 * shortest)
            break;
    }
    // The first and last 50 ms of the run, and at least its first and last
    // frame, may still hold the last of the attack or the first of the
    // release.
    const std::size_t trim =
        std::min<std::size_t>(std::size_t(std::ceil(0.05 * rate / double(frame))),
                              std::max<std::size_t>(1, run.length / 10));
    run.begin += trim;
    run.length = run.length > 2 * trim ? run.length - 2 * trim : 0;
    if (run.length < shortest)
        return std::nullopt;

    SampleRange window{run.begin * frame, run.length * frame};
    const std::size_t longest = static_cast<std::size_t>(kLongestWindowSeconds * rate);
    if (window.length > longest) {
        window.begin += (window.length - longest) / 2;
        window.length = longest;
    }
    return window;
}

std::optional<SampleRange> findSteadyWindow(std::span<const float> samples, double rate,
                                            double pitch) {
    if (samples.empty())
        return std::nullopt;
    return findSteadyWindow(Channels{samples}, rate, pitch);
}

} // namespace analyse
