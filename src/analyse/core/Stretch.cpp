// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Stretch.h"

#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace analyse {

using namespace dsp;

LevelFrames levelFrames(const Channels &channels, double rate, double pitch) {
    LevelFrames levels;
    if (channels.empty())
        return levels;
    const std::size_t samples = channels.front().size();
    double frameSeconds = 0.01;
    if (pitch > 0.0)
        frameSeconds = std::max(frameSeconds, kSteadyFramePeriods / pitch);
    levels.frame = std::max<std::size_t>(1, static_cast<std::size_t>(rate * frameSeconds));
    const std::size_t frames = samples / levels.frame;
    levels.db.resize(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        double power = 0.0;
        for (const auto &channel : channels)
            power += variance(channel.subspan(k * levels.frame, levels.frame));
        levels.db[k] = powerDb(power / double(channels.size()));
    }
    return levels;
}

std::optional<SampleRange> findSteadyWindow(const Channels &channels, double rate, double pitch,
                                            std::size_t earliest) {
    LevelFrames levels = levelFrames(channels, rate, pitch);
    std::vector<double> &level = levels.db;
    const std::size_t frames = level.size();
    const std::size_t frame = levels.frame;
    const std::size_t first = (earliest + frame - 1) / frame;
    if (first >= frames)
        return std::nullopt;
    // Frames before `earliest` are no part of any run.
    std::fill(level.begin(), level.begin() + std::ptrdiff_t(first),
              -std::numeric_limits<double>::infinity());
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
    // A tone that stays within none of them for that long (a tremolo) has
    // no steady stretch: a short run would be a moment of it, or of its
    // release.
    SampleRange run;
    for (double tolerance : kSteadyToleranceDb) {
        run = longestRun(tolerance);
        if (run.length >= 3 * shortest)
            break;
    }
    if (run.length < 3 * shortest)
        return std::nullopt;
    // The first and last 50 ms of the run, and at least its first and last
    // frame, may still hold the last of the attack or the first of the
    // release.
    const std::size_t trim =
        std::min<std::size_t>(std::size_t(std::ceil(kSteadyTrimSeconds * rate / double(frame))),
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

double levelSlope(const LevelFrames &levels, double rate, SampleRange range) {
    const std::vector<double> &db = levels.db;
    if (levels.frame == 0)
        return 0.0;
    const std::size_t first = range.begin / levels.frame;
    const std::size_t last = std::min(db.size(), (range.begin + range.length) / levels.frame);
    const double seconds = double(levels.frame) / rate;
    // A least-squares line through the frames.
    double n = 0.0, st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    for (std::size_t k = first; k < last; ++k) {
        const double t = double(k - first) * seconds;
        n += 1.0;
        st += t;
        sl += db[k];
        stt += t * t;
        stl += t * db[k];
    }
    const double d = n * stt - st * st;
    if (n < 3.0 || !(d > 0.0))
        return 0.0;
    return (n * stl - st * sl) / d;
}

namespace {

// Whole cycles of the vibrato within [from, to): the longest run of them
// that fits kLongestWindowSeconds, at least kFewestVibratoCycles, of runs
// as long the one nearest `middle`.
std::optional<SampleRange> wholeCycles(const PitchTrack &track, double from, double to,
                                       double middle, double rate) {
    const std::vector<double> starts = vibratoCycleStarts(track, from, to);
    const double longest = kLongestWindowSeconds * rate;
    std::optional<SampleRange> best;
    std::size_t bestCycles = 0;
    double bestOff = 0.0;
    for (std::size_t i = 0; i < starts.size(); ++i)
        for (std::size_t j = i + kFewestVibratoCycles; j < starts.size(); ++j) {
            if (starts[j] - starts[i] > longest)
                break;
            const double off = std::abs(0.5 * (starts[i] + starts[j]) - middle);
            const std::size_t cycles = j - i;
            if (cycles > bestCycles || (cycles == bestCycles && off < bestOff)) {
                const auto begin = std::size_t(std::ceil(starts[i]));
                best = SampleRange{begin, std::size_t(std::floor(starts[j])) - begin};
                bestCycles = cycles;
                bestOff = off;
            }
        }
    return best;
}

} // namespace

HeldPart heldPart(const LevelFrames &levels, std::size_t earliest) {
    const std::vector<double> &db = levels.db;
    HeldPart held;
    if (earliest >= db.size())
        return held;
    const double top = *std::max_element(db.begin() + std::ptrdiff_t(earliest), db.end());
    std::size_t runBegin = earliest;
    held.first = held.last = earliest;
    for (std::size_t k = earliest; k < db.size(); ++k) {
        if (db[k] < top - kHeldRangeDb) {
            runBegin = k + 1;
            continue;
        }
        if (k - runBegin > held.last - held.first) {
            held.first = runBegin;
            held.last = k;
        }
    }
    return held;
}

bool decays(const LevelFrames &levels, double rate) {
    // A decaying tone falls from its loudest moment on: it rises to that
    // moment no longer than it then takes to fall kDecayFallDb, its level
    // leaves the top at once, and falls through the rest of its held part.
    // A held tone stays near its top until its release (a tremolo comes
    // back to it); a crescendo reaches it late, and its release is short.
    // A pizzicato may take 0.1 s to reach its top and lose 15 dB in half
    // that: the fall, not the held part, is the measure.
    const std::vector<double> &db = levels.db;
    const HeldPart held = heldPart(levels);
    const std::size_t peak =
        std::size_t(std::max_element(db.begin() + std::ptrdiff_t(held.first),
                                     db.begin() + std::ptrdiff_t(held.last) + 1) -
                    db.begin());
    std::size_t fallen = peak;
    while (fallen + 1 < db.size() && db[fallen] > db[peak] - kDecayFallDb)
        ++fallen;
    if (peak - held.first > fallen - peak)
        return false;
    std::size_t nearTop = peak;
    for (std::size_t k = peak; k <= held.last; ++k)
        if (db[k] >= db[peak] - kSteadyToleranceDb[0])
            nearTop = k;
    if (3 * (nearTop - peak) > held.last - peak)
        return false;
    const SampleRange range{peak * levels.frame, (held.last + 1 - peak) * levels.frame};
    return levelSlope(levels, rate, range) < -kDecayingDbPerSecond;
}

std::optional<Stretch> findStretch(const Channels &sound, std::size_t loudest, double rate,
                                   double coarse, std::size_t settled) {
    const std::span<const float> main = sound[loudest];
    const LevelFrames levels = levelFrames(sound, rate, coarse);
    if (levels.db.empty())
        return std::nullopt;
    const std::size_t least = std::size_t(std::ceil(kFewestPeriods * rate / coarse));
    const bool trackable = coarse >= kLowestToneHz;
    Stretch stretch;

    if (decays(levels, rate)) {
        // The same stretch right after the attack for every such tone.
        const std::size_t peak =
            std::size_t(std::max_element(levels.db.begin(), levels.db.end()) - levels.db.begin());
        const std::size_t begin = peak * levels.frame + std::size_t(kDecayingDelaySeconds * rate);
        if (begin >= main.size())
            return std::nullopt;
        const std::size_t length =
            std::min(main.size() - begin, std::max(least, std::size_t(kDecayingSeconds * rate)));
        if (length < least)
            return std::nullopt;
        stretch.range = {begin, length};
        stretch.kind = StretchKind::Decaying;
        if (trackable) {
            stretch.track = trackPitch(main, begin, begin + length, rate, coarse);
            stretch.follow =
                stretch.track.centre.size() >= 3 && stretch.track.spread > kSteadyPitchSpread;
        }
        return stretch;
    }

    // A held tone: its steady part, after the tail of the note before; or,
    // where its level swings or swells too much for that (a tremolo, a
    // crescendo), the middle of its held part.
    const std::size_t earliest = (settled + levels.frame - 1) / levels.frame;
    HeldPart held = heldPart(levels, earliest);
    auto steady = findSteadyWindow(sound, rate, coarse, settled);
    const bool levelSteady = steady.has_value();
    if (!steady) {
        // The held part ends where its level last stood near its top: after
        // that the release falls through what is left of it.
        const std::vector<double> &db = levels.db;
        const double top = *std::max_element(db.begin() + std::ptrdiff_t(held.first),
                                             db.begin() + std::ptrdiff_t(held.last) + 1);
        std::size_t end = held.first;
        for (std::size_t k = held.first; k <= held.last; ++k)
            if (db[k] >= top - kSteadyToleranceDb[0])
                end = k;
        const std::size_t trim = std::min<std::size_t>(
            std::size_t(std::ceil(kSteadyTrimSeconds * rate / double(levels.frame))),
            (end - held.first) / 4);
        const std::size_t from = held.first + trim, to = end + 1 - trim;
        SampleRange window{from * levels.frame, (to - from) * levels.frame};
        const std::size_t longest = static_cast<std::size_t>(kLongestWindowSeconds * rate);
        if (window.length > longest) {
            window.begin += (window.length - longest) / 2;
            window.length = longest;
        }
        if (double(window.length) < kShortestSteadySeconds * rate)
            return std::nullopt;
        steady = window;
    }
    if (steady->length < least)
        return std::nullopt;
    stretch.range = *steady;
    if (!trackable)
        return stretch;

    // Where the tone is held, at most kHeldReachSeconds either side of its
    // middle: vibrato is followed through all of it, whatever its level
    // does there.
    std::size_t first = held.first, last = held.last;
    const std::size_t reach = std::size_t(kHeldReachSeconds * rate) / levels.frame;
    const std::size_t centre = (first + last) / 2;
    first = std::max(first, centre > reach ? centre - reach : 0);
    last = std::min(last, centre + reach);
    const std::size_t trim = std::size_t(std::ceil(kSteadyTrimSeconds * rate));
    std::size_t from = first * levels.frame + trim, to = (last + 1) * levels.frame;
    to = to > trim ? to - trim : 0;
    from = std::min(from, steady->begin);
    to = std::max(to, steady->begin + steady->length);
    const double middle = 0.5 * double(from + to);
    // Held without vibrato over its steady window (a room's fading tail,
    // whose pitch wavers, lies outside it): measured there, the track only
    // for that window's own small drift, if any.
    const auto swings = [](const PitchTrack &t) {
        return t.centre.size() >= 3 && t.spread > kVibratoPitchSpread;
    };
    PitchTrack own = trackPitch(main, steady->begin, steady->begin + steady->length, rate, coarse);
    const bool steadyPitch = !swings(own);
    PitchTrack track;
    if (!steadyPitch || !levelSteady)
        track = trackPitch(main, from, to, rate, coarse);
    if (steadyPitch && (levelSteady || !swings(track))) {
        stretch.track = std::move(own);
        stretch.follow =
            stretch.track.centre.size() >= 3 && stretch.track.spread > kSteadyPitchSpread;
        return stretch;
    }
    stretch.kind = StretchKind::Vibrato;
    stretch.follow = true;
    if (const auto cycles = wholeCycles(track, double(from), double(to), middle, rate);
        cycles && cycles->length >= least)
        stretch.range = *cycles;
    stretch.track = std::move(track);
    return stretch;
}

} // namespace analyse
