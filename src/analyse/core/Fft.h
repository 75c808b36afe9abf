// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real FFTs through FFTW, their plans made once per size and kept. Making a
// plan is not thread-safe in FFTW, running one on other arrays is: so a plan
// is made under a lock the first time a size is asked for, and from then on
// every thread runs it on its own buffers without any lock.

#include <fftw3.h>

#include <cstddef>
#include <memory>

namespace analyse::dsp {

// Memory as FFTW wants it (aligned for its vector instructions), freed with
// the owner.
template <typename T> struct FftwFree {
    void operator()(T *p) const { fftw_free(p); }
};
using RealBuffer = std::unique_ptr<double[], FftwFree<double>>;
using ComplexBuffer = std::unique_ptr<fftw_complex[], FftwFree<fftw_complex>>;
RealBuffer realBuffer(std::size_t count);
ComplexBuffer complexBuffer(std::size_t count);

// A transform's buffers of `size` points in and size / 2 + 1 bins out.
// Up to kKeptScratchPoints (the spectrum of a stretch of 3 s at 44.1 kHz)
// the thread keeps them from call to call, so that a transform run
// thousands of times (the note finder's, every 30 ms) neither allocates nor
// touches fresh memory each time; larger ones, few
// and far dearer than their allocation, are the caller's own until it
// drops them. `pair` 0 or 1: two independent pairs for a caller that needs
// both at once; a kept pair serves until it is asked for again on the
// thread.
struct Scratch {
    double *real;
    fftw_complex *bins;
    RealBuffer ownReal = nullptr;
    ComplexBuffer ownBins = nullptr;
};
constexpr std::size_t kKeptScratchPoints = std::size_t(1) << 18;
Scratch scratch(std::size_t size, int pair = 0);

class RealFft {
public:
    // The transforms of `size` points, made on the first call for a size;
    // the backward one only once `backward` asks for it, since planning a
    // large transform costs more than running it a few times. One pair of
    // plans per size, whichever way it was first asked for.
    static const RealFft &ofSize(std::size_t size, bool backward = false);

    std::size_t size() const { return m_size; }
    std::size_t bins() const { return m_size / 2 + 1; }
    // `in` of size() values to bins() values; the buffers from realBuffer
    // and complexBuffer, or scratch.
    void forward(double *in, fftw_complex *out) const;
    // bins() values to size() values, unscaled; `in` is overwritten. Only
    // on a RealFft asked for with `backward`.
    void backward(fftw_complex *in, double *out) const;

    ~RealFft();
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

private:
    RealFft(std::size_t size, bool backward);
    std::size_t m_size;
    fftw_plan m_forward;
    fftw_plan m_backward = nullptr;
    void planBackward();
};

} // namespace analyse::dsp
