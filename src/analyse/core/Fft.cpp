// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Fft.h"

#include <map>
#include <mutex>
#include <utility>

namespace analyse::dsp {

RealBuffer realBuffer(std::size_t count) {
    return RealBuffer(fftw_alloc_real(count));
}

ComplexBuffer complexBuffer(std::size_t count) {
    return ComplexBuffer(fftw_alloc_complex(count));
}

RealFft::RealFft(std::size_t size, bool backward) : m_size(size) {
    // Planned on aligned scratch arrays; run later on others of the same
    // alignment (fftw_alloc gives every buffer that alignment).
    const RealBuffer real = realBuffer(size);
    const ComplexBuffer spectrum = complexBuffer(bins());
    m_forward = fftw_plan_dft_r2c_1d(int(size), real.get(), spectrum.get(), FFTW_ESTIMATE);
    if (backward)
        planBackward();
}

void RealFft::planBackward() {
    const RealBuffer real = realBuffer(m_size);
    const ComplexBuffer spectrum = complexBuffer(bins());
    m_backward = fftw_plan_dft_c2r_1d(int(m_size), spectrum.get(), real.get(), FFTW_ESTIMATE);
}

RealFft::~RealFft() {
    fftw_destroy_plan(m_forward);
    if (m_backward)
        fftw_destroy_plan(m_backward);
}

void RealFft::forward(double *in, fftw_complex *out) const {
    fftw_execute_dft_r2c(m_forward, in, out);
}

void RealFft::backward(fftw_complex *in, double *out) const {
    fftw_execute_dft_c2r(m_backward, in, out);
}

const RealFft &RealFft::ofSize(std::size_t size, bool backward) {
    // Each thread remembers the plans it has used; only a size new to the
    // thread (or the first backward use of one) looks into the shared
    // table, and only a size new to the process plans. A thread that sees
    // the backward plan has seen it through the lock it was made under.
    using Key = std::pair<std::size_t, bool>;
    thread_local std::map<Key, const RealFft *> known;
    const Key key{size, backward};
    if (const auto found = known.find(key); found != known.end())
        return *found->second;
    static std::mutex planning;
    static std::map<std::size_t, std::unique_ptr<RealFft>> plans;
    const std::lock_guard lock(planning);
    std::unique_ptr<RealFft> &plan = plans[size];
    if (!plan)
        plan.reset(new RealFft(size, backward));
    else if (backward && !plan->m_backward)
        plan->planBackward();
    known.emplace(key, plan.get());
    return *plan;
}

Scratch scratch(std::size_t size, int pair) {
    if (size > kKeptScratchPoints) {
        Scratch own{nullptr, nullptr, realBuffer(size), complexBuffer(size / 2 + 1)};
        own.real = own.ownReal.get();
        own.bins = own.ownBins.get();
        return own;
    }
    struct Kept {
        RealBuffer real;
        ComplexBuffer bins;
        std::size_t size = 0;
    };
    thread_local Kept kept[2];
    Kept &k = kept[pair & 1];
    if (k.size < size) {
        k.real = realBuffer(size);
        k.bins = complexBuffer(size / 2 + 1);
        k.size = size;
    }
    return {k.real.get(), k.bins.get()};
}

} // namespace analyse::dsp
