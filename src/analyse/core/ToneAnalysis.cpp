// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/ToneAnalysis.h"

#include "analyse/core/Harmonics.h"
#include "analyse/core/OneTone.h"
#include "analyse/core/Pitch.h"
#include "analyse/core/ReadAlong.h"
#include "analyse/core/Spectral.h"
#include "analyse/core/Stretch.h"

#include <algorithm>
#include <cmath>

namespace analyse {

using namespace dsp;

namespace {

// The tone as it is written: levels relative to the strongest harmonic,
// up to the last one above the noise in its band.
ToneAnalysis toneOf(const Measurement &m, double level, double start, double duration) {
    // Needs at least one magnitude: on an empty list max_element returns end(), which must not be
    // dereferenced.
    const double strongest = *std::max_element(m.magnitudes.begin(), m.magnitudes.end());
    std::size_t last = 0;
    for (std::size_t n = 0; n < m.magnitudes.size(); ++n) {
        // The tuning constants are power ratios while the magnitudes are amplitudes, hence the
        // roots: a harmonic must exceed 4 times its noise and 1e-5 of the strongest (-100 dB).
        const double floor = std::max(std::sqrt(kAboveNoise) * m.noise[n],
                                      strongest * std::sqrt(kLowestHarmonicRatio));
        // `last` is a count, and weak harmonics below it are kept so that index n stays harmonic n
        // + 1: with only n = 0 and n = 3 above the floor, four harmonics are written.
        if (m.magnitudes[n] > floor)
            last = n + 1;
    }
    ToneAnalysis tone;
    tone.f0 = m.f0;
    tone.start = start;
    tone.duration = duration;
    tone.rmsDbfs = powerDb(level);
    double weightedFrequency = 0.0, amplitudeSum = 0.0;
    for (std::size_t n = 0; n < last; ++n) {
        const double magnitude = m.magnitudes[n];
        // A harmonic kept only for its place may have magnitude 0; the lower bound turns that into
        // -300 dB instead of minus infinity.
        tone.harmonics.push_back({20.0 * std::log10(std::max(magnitude / strongest, 1e-15)),
                                  wrapPhase(std::arg(m.loudest[n]))});
        weightedFrequency += m.frequencies[n] * magnitude;
        amplitudeSum += magnitude;
    }
    tone.centroid = amplitudeSum > 0.0 ? weightedFrequency / amplitudeSum : 0.0;
    return tone;
}

} // namespace

Sound analyseSound(const Channels &sound, std::size_t begin, double rate, std::size_t settled,
                   double heard) {
    Sound result;
    const std::size_t length = sound.empty() ? 0 : sound.front().size();
    result.begin = double(begin) / rate;
    result.end = double(begin + length) / rate;
    const auto fail = [&](ToneError error, double pitch = 0.0) {
        result.result = error;
        result.pitch = pitch;
        return result;
    };
    if (double(length) < kShortestSoundSeconds * rate)
        return fail(ToneError::TooShort);
    std::size_t loudest = 0;
    double loudestPower = -1.0;
    for (std::size_t c = 0; c < sound.size(); ++c)
        if (const double p = variance(sound[c]); p > loudestPower) {
            loudestPower = p;
            loudest = c;
        }
    const std::span<const float> main = sound[loudest];

    // Pitch: a first estimate from the middle of the sound.
    const std::size_t piece = std::min<std::size_t>(main.size(), 8192 + std::size_t(rate / 10.0));
    const auto estimate = [&](std::size_t from) {
        auto pitch = coarsePitch(main.subspan(from, std::min(piece, main.size() - from)), rate);
        // A first estimate at the third partial of the pitch the note
        // finder heard over the whole note (whose frames look for that
        // error) is that partial: a clarinet's third stands far above its
        // first.
        if (pitch && heard > 0.0 &&
            std::abs(*pitch / (3.0 * heard) - 1.0) < kCoarsePitchError - 1.0)
            *pitch /= 3.0;
        return pitch;
    };
    const std::size_t middle = (main.size() - piece) / 2;
    auto coarse = estimate(middle);
    if (!coarse)
        return fail(mostlyTonal(main) ? ToneError::SeveralTones : ToneError::NoPitch);
    const auto tooHigh = [&](std::size_t from) {
        return fail(ToneError::OutOfRange,
                    spectralPeak(main.subspan(from, piece), rate, 0.9 * *coarse, 1.1 * *coarse));
    };
    if (*coarse > kHighestToneHz * kCoarsePitchError)
        return tooHigh(middle);

    // Stretch.
    auto stretch = findStretch(sound, loudest, rate, *coarse, settled);
    if (!stretch)
        return fail(ToneError::NoSteadyTone);
    const auto faded = [&] {
        const SampleRange r = stretch->range;
        return powerDb(variance(main.subspan(middle, piece))) <
               powerDb(variance(main.subspan(r.begin, r.length))) - kFadedMiddleDb;
    };
    if (stretch->kind == StretchKind::Decaying && faded()) {
        // The middle lies in the tail, where what is left of the room or
        // the body rings on after the string has faded: a harp's g5 in a
        // room read a low resonance there. Its pitch is the one right after
        // its attack, where it is measured.
        const std::size_t from = std::min(stretch->range.begin, main.size() - piece);
        const auto early = estimate(from);
        if (early && std::abs(*early / *coarse - 1.0) >= kCoarsePitchError - 1.0) {
            coarse = early;
            if (*coarse > kHighestToneHz * kCoarsePitchError)
                return tooHigh(from);
            stretch = findStretch(sound, loudest, rate, *coarse, settled);
            if (!stretch)
                return fail(ToneError::NoSteadyTone);
        }
    }
    const SampleRange range = stretch->range;
    Channels window;
    double level = 0.0;
    for (const auto &channel : sound) {
        window.push_back(channel.subspan(range.begin, range.length));
        level += variance(window.back());
    }
    level /= double(sound.size());

    if (*coarse < kLowestToneHz) {
        // Too low for a tone, or several tones whose common divisor it is.
        const Measurement m = measureHarmonics(window, loudest, rate, *coarse);
        if (!m.magnitudes.empty() &&
            (lowHarmonicsMissing(m.magnitudes) || severalSeries(m.magnitudes)))
            return fail(ToneError::SeveralTones);
        return fail(ToneError::OutOfRange, m.f0);
    }

    // Reading along the pitch, where it moves.
    // The pitch the track found over the stretch is a better start than
    // the first estimate, which a slow vibrato may take far from its centre.
    std::vector<std::vector<float>> along;
    Channels measured = window;
    double pitch = *coarse;
    if (stretch->follow) {
        along = readAlongPitch(sound, stretch->track, range.begin, range.length, rate, &pitch);
        measured.assign(along.begin(), along.end());
    }

    // Harmonics, and the one-tone decision.
    Measurement m = measureHarmonics(measured, loudest, rate, pitch);
    if (stretch->follow && stretch->kind == StretchKind::Decaying &&
        m.explained < kLeastExplainedShare) {
        // Reading along the pitch is to hold a decaying tone's partials
        // still. Where a room rings on as loud as what is left of the
        // string, the track follows the phase of their sum instead, and
        // reading along it smears the partials, under the share of the
        // power a tone's harmonics hold: a pizzicato g5 in a room kept 73 %
        // near its harmonics so, 84 % measured directly from its first
        // estimate, as a tone whose pitch stands still is.
        Measurement plain = measureHarmonics(window, loudest, rate, *coarse);
        if (plain.explained >= kLeastExplainedShare) {
            m = std::move(plain);
            measured = window;
        }
    }
    if (!m.magnitudes.empty() && octaveBelow(measured, rate, m))
        m = measureHarmonics(measured, loudest, rate, 0.5 * m.f0);
    switch (judgeOneTone(m, window[loudest])) {
    case Verdict::NoTone:
        return fail(ToneError::NoPitch);
    case Verdict::SeveralTones:
        return fail(ToneError::SeveralTones);
    case Verdict::OneTone:
        break;
    }
    if (m.f0 < kLowestToneHz || m.f0 > kHighestToneHz)
        return fail(ToneError::OutOfRange, m.f0);
    result.result =
        toneOf(m, level, double(begin + range.begin) / rate, double(range.length) / rate);
    return result;
}

NotesAnalysed analyseNotes(LevelMeter &meter, std::size_t channels, double rate,
                           const ReadRange &read) {
    NotesAnalysed result;
    const std::size_t width = std::max<std::size_t>(1, channels);
    const std::size_t readable =
        std::min(std::size_t(kLongestReadSeconds * rate), kMostSoundSamples / width);
    const bool tooWide = double(readable) < kShortestReadSeconds * rate;
    for (const NoteRange &note : meter.notes()) {
        const SampleRange whole = note.range;
        const double begin = double(whole.begin) / rate,
                     end = double(whole.begin + whole.length) / rate;
        if (tooWide && whole.length > readable) {
            result.sounds.push_back({begin, end, ToneError::TooManyChannels});
            continue;
        }
        const SampleRange part{whole.begin, std::min(whole.length, readable)};
        std::vector<std::vector<float>> samples = read(part);
        if (samples.size() != width ||
            std::any_of(samples.begin(), samples.end(),
                        [&](const auto &c) { return c.size() != part.length; })) {
            result.readFailed = true;
            return result;
        }
        // Each channel without this note's own offset.
        const std::vector<double> offsets = meter.offsets(part);
        Channels views;
        for (std::size_t c = 0; c < width; ++c) {
            for (float &v : samples[c])
                v = std::isfinite(v) ? float(v - offsets[c]) : 0.0f;
            views.emplace_back(samples[c]);
        }
        Sound sound =
            analyseSound(views, part.begin, rate, std::min(note.settled, part.length), note.pitch);
        sound.end = end;
        result.sounds.push_back(std::move(sound));
    }
    return result;
}

std::vector<Sound> analyseRecording(const Channels &channels, double rate) {
    if (channels.empty() || channels.front().empty() || !(rate > 0.0))
        return {};
    LevelMeter meter(channels.size(), rate);
    meter.feed(channels, 0, channels.front().size());
    const auto read = [&](SampleRange range) {
        std::vector<std::vector<float>> copy;
        for (const auto &channel : channels) {
            const auto piece = channel.subspan(range.begin, range.length);
            copy.emplace_back(piece.begin(), piece.end());
        }
        return copy;
    };
    return analyseNotes(meter, channels.size(), rate, read).sounds;
}

AnalysisResult analyseTone(std::span<const float> samples, double rate) {
    // An unusable rate is reported as Empty as well; otherwise analyseRecording would return no
    // sounds and it would pass for silence.
    if (samples.empty() || !(rate > 0.0))
        return ToneError::Empty;
    const std::vector<Sound> sounds = analyseRecording(Channels{samples}, rate);
    if (sounds.empty())
        return ToneError::Silent;
    return sounds.front().result;
}

} // namespace analyse
