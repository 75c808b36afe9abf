// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Sounds.h"

#include "analyse/core/Fft.h"
#include "analyse/core/NoteFinder.h"
#include "analyse/core/Spectral.h"
#include "analyse/core/Tuning.h"

#include <algorithm>
#include <cmath>

namespace analyse {

using namespace dsp;

double framePitch(const Channels &frame, double rate) {
    if (frame.empty() || !(rate > 0.0))
        return 0.0;
    const std::size_t w = frame.front().size();
    const std::size_t maxLag = w / 2;
    const std::size_t minLag = std::max<std::size_t>(2, std::size_t(rate / kHighestToneHz));
    if (maxLag <= minLag + 2)
        return 0.0;
    // The autocorrelation of each channel (zero-padded, so not circular),
    // added through their power spectra; and the energies of the frame's
    // heads and tails from running sums of squares: the difference function
    // d(tau) = sum of (x[j] - x[j + tau])^2 over the overlap.
    const std::size_t size = powerOfTwoAtLeast(2 * w);
    const RealFft &fft = RealFft::ofSize(size, true);
    // Kept by the thread: this runs every 30 ms of every file.
    const Scratch buffers = scratch(size);
    double *const buffer = buffers.real;
    fftw_complex *const bins = buffers.bins;
    thread_local std::vector<double> power, squares, normalised;
    power.assign(fft.bins(), 0.0);
    squares.assign(w + 1, 0.0);
    for (const auto &channel : frame) {
        // Four sums side by side (in variables of their own, which stay in
        // registers), which the processor adds at once.
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        std::size_t j = 0;
        for (; j + 4 <= w; j += 4) {
            a += channel[j];
            b += channel[j + 1];
            c += channel[j + 2];
            d += channel[j + 3];
        }
        for (; j < w; ++j)
            a += channel[j];
        const double mean = ((a + b) + (c + d)) / double(w);
        for (std::size_t i = 0; i < w; ++i) {
            const double v = channel[i] - mean;
            buffer[i] = v;
            squares[i + 1] += v * v;
        }
        std::fill(buffer + w, buffer + size, 0.0);
        fft.forward(buffer, bins);
        for (std::size_t k = 0; k < fft.bins(); ++k)
            power[k] += bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
    }
    for (std::size_t j = 1; j <= w; ++j)
        squares[j] += squares[j - 1];
    if (!(squares[w] > 0.0))
        return 0.0;
    for (std::size_t k = 0; k < fft.bins(); ++k) {
        bins[k][0] = power[k];
        bins[k][1] = 0.0;
    }
    fft.backward(bins, buffer);
    normalised.assign(maxLag + 1, 1.0);
    double running = 0.0;
    for (std::size_t tau = 1; tau <= maxLag; ++tau) {
        const double r = buffer[tau] / double(size);
        const double head = squares[w - tau], tail = squares[w] - squares[tau];
        const double d = std::max(0.0, head + tail - 2.0 * r);
        running += d;
        normalised[tau] = running > 0.0 ? d * double(tau) / running : 1.0;
    }
    // The first dip below the threshold, followed to its bottom; but where
    // a strong partial (a clarinet's third) dips there at a fraction of the
    // period, the period itself, two to four times as long, dips deeper.
    // Further multiples are left alone: where a hall mixes two notes, their
    // common period (a semitone's, 17 periods long) dips deepest of all.
    const auto bottomNear = [&](std::size_t from, std::size_t to) {
        std::size_t best = from;
        for (std::size_t tau = from; tau <= to && tau < maxLag; ++tau)
            if (normalised[tau] < normalised[best])
                best = tau;
        return best;
    };
    for (std::size_t tau = minLag; tau < maxLag; ++tau) {
        if (normalised[tau] >= kNotePitchClarity)
            continue;
        while (tau + 1 < maxLag && normalised[tau + 1] < normalised[tau])
            ++tau;
        std::size_t period = tau;
        for (std::size_t k = 3; k <= 3 && k * tau + k < maxLag; ++k) {
            const std::size_t at = bottomNear(k * tau - k, k * tau + k);
            if (normalised[at] < normalised[period] - kNotePitchSlack)
                period = at;
        }
        double lag = double(period);
        if (period + 1 < normalised.size())
            if (const auto bottom = parabolicPeak(-normalised[period - 1], -normalised[period],
                                                  -normalised[period + 1]))
                lag += *bottom;
        return rate / lag;
    }
    return 0.0;
}

LevelMeter::LevelMeter(std::size_t channels, double rate)
    : m_channels(std::max<std::size_t>(1, channels)), m_rate(rate),
      m_hop(std::max<std::size_t>(1, std::size_t(rate * kLevelHopSeconds))),
      m_leastRun(std::max<std::size_t>(2, std::size_t(rate * kDigitalSilenceSeconds))),
      m_runValue(m_channels, 0.0f),
      m_pitchFrame(
          powerOfTwoAtLeast(std::max<std::size_t>(64, std::size_t(rate * kNotePitchFrameSeconds)))),
      m_pitchStep(kNotePitchHops * m_hop),
      m_ring(m_channels, std::vector<float>(m_pitchFrame, 0.0f)) {}

// The pitch of the last frame, its channels read out of the ring in order.
void LevelMeter::pitchFrame() {
    const std::size_t start = m_position % m_pitchFrame;
    m_frame.resize(m_channels * m_pitchFrame);
    Channels frame;
    for (std::size_t c = 0; c < m_channels; ++c) {
        const auto &ring = m_ring[c];
        float *const into = m_frame.data() + c * m_pitchFrame;
        std::copy(ring.begin() + std::ptrdiff_t(start), ring.end(), into);
        std::copy(ring.begin(), ring.begin() + std::ptrdiff_t(start),
                  into + (m_pitchFrame - start));
        frame.emplace_back(into, m_pitchFrame);
    }
    m_pitch.push_back(float(framePitch(frame, m_rate)));
}

void LevelMeter::feed(std::span<const float> interleaved) {
    const std::size_t frames = interleaved.size() / m_channels;
    std::vector<float> clean(m_channels);
    // Where the position stands in its hop, in the ring and before the next
    // pitch frame, counted along rather than divided out for every frame.
    std::size_t hop = m_position / m_hop, inHop = m_position % m_hop;
    std::size_t slot = m_position % m_pitchFrame;
    for (std::size_t f = 0; f < frames; ++f) {
        // Samples that are no numbers count as zero.
        const float *const in = interleaved.data() + f * m_channels;
        for (std::size_t c = 0; c < m_channels; ++c)
            clean[c] = std::isfinite(in[c]) ? in[c] : 0.0f;
        const float *frame = clean.data();
        if (hop >= m_count.size()) {
            m_count.push_back(0.0);
            m_sum.resize(m_sum.size() + m_channels, 0.0);
            m_squares.resize(m_squares.size() + m_channels, 0.0);
        }
        if (m_position == 0 || !std::equal(frame, frame + m_channels, m_runValue.begin())) {
            closeRun();
            std::copy(frame, frame + m_channels, m_runValue.begin());
            m_runBegin = m_position;
        }
        m_count[hop] += 1.0;
        double *const sum = m_sum.data() + hop * m_channels;
        double *const squares = m_squares.data() + hop * m_channels;
        for (std::size_t c = 0; c < m_channels; ++c) {
            sum[c] += frame[c];
            squares[c] += double(frame[c]) * frame[c];
            m_ring[c][slot] = frame[c];
        }
        ++m_position;
        if (++inHop == m_hop) {
            inHop = 0;
            ++hop;
        }
        if (++slot == m_pitchFrame)
            slot = 0;
        if (m_position >= m_pitchFrame && --m_untilPitch == 0) {
            m_untilPitch = m_pitchStep;
            pitchFrame();
        }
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

std::vector<NoteRange> LevelMeter::notes() {
    closeRun();
    const std::size_t n = m_position;
    const std::size_t hops = m_count.size();
    const std::size_t span =
        std::max<std::size_t>(1, std::size_t(std::lround(kLevelFrameSeconds / kLevelHopSeconds)));
    NoteFrames frames;
    frames.hopSeconds = double(m_hop) / m_rate;
    frames.frameHops = span;
    frames.power.assign(hops, 0.0);
    frames.pitch.assign(hops, 0.0);
    for (std::size_t k = 0; k < hops; ++k) {
        const std::size_t last = std::min(hops, k + span);
        double count = 0.0;
        for (std::size_t h = k; h < last; ++h)
            count += m_count[h];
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
            power += std::max(0.0, squares / count - mean * mean);
        }
        frames.power[k] = power / double(m_channels);
        // The pitch frame whose centre lies nearest the level frame's.
        if (!m_pitch.empty()) {
            const double centre = double(k * m_hop) + 0.5 * double(span * m_hop);
            const double j =
                std::round((centre - 0.5 * double(m_pitchFrame)) / double(m_pitchStep));
            frames.pitch[k] = m_pitch[std::size_t(std::clamp(j, 0.0, double(m_pitch.size() - 1)))];
        }
    }
    std::vector<NoteRange> notes;
    for (const NoteSpan &note : findNotes(frames)) {
        const std::size_t from = std::min(n, note.begin * m_hop);
        const std::size_t to = std::min(n, note.end * m_hop);
        if (to > from)
            notes.push_back(
                {{from, to - from}, std::min(to - from, note.settled * m_hop), note.pitch});
    }
    return notes;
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

std::vector<NoteRange> findNotes(const Channels &channels, double rate) {
    if (channels.empty() || !(rate > 0.0))
        return {};
    LevelMeter meter(channels.size(), rate);
    meter.feed(channels, 0, channels.front().size());
    return meter.notes();
}

} // namespace analyse
