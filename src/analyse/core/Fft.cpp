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
        m_backward = fftw_plan_dft_c2r_1d(int(size), spectrum.get(), real.get(), FFTW_ESTIMATE);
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
    // thread looks into the shared table, and only a size new to the
    // process plans.
    using Key = std::pair<std::size_t, bool>;
    thread_local std::map<Key, const RealFft *> known;
    const Key key{size, backward};
    if (const auto found = known.find(key); found != known.end())
        return *found->second;
    static std::mutex planning;
    static std::map<Key, std::unique_ptr<RealFft>> plans;
    const std::lock_guard lock(planning);
    std::unique_ptr<RealFft> &plan = plans[key];
    if (!plan)
        plan.reset(new RealFft(size, backward));
    known.emplace(key, plan.get());
    return *plan;
}

} // namespace analyse::dsp
