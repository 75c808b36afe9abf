// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyse/core/Fft.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace analyse::dsp {

RealBuffer realBuffer(std::size_t count) {
    return RealBuffer(fftw_alloc_real(count));
}

ComplexBuffer complexBuffer(std::size_t count) {
    return ComplexBuffer(fftw_alloc_complex(count));
}

RealFft::RealFft(std::size_t size) : m_size(size) {
    // Planned on aligned scratch arrays; run later on others of the same
    // alignment (fftw_alloc gives every buffer that alignment).
    const RealBuffer real = realBuffer(size);
    const ComplexBuffer spectrum = complexBuffer(bins());
    m_forward = fftw_plan_dft_r2c_1d(int(size), real.get(), spectrum.get(), FFTW_ESTIMATE);
    m_backward = fftw_plan_dft_c2r_1d(int(size), spectrum.get(), real.get(), FFTW_ESTIMATE);
}

RealFft::~RealFft() {
    fftw_destroy_plan(m_forward);
    fftw_destroy_plan(m_backward);
}

void RealFft::forward(double *in, fftw_complex *out) const {
    fftw_execute_dft_r2c(m_forward, in, out);
}

void RealFft::backward(fftw_complex *in, double *out) const {
    fftw_execute_dft_c2r(m_backward, in, out);
}

const RealFft &RealFft::ofSize(std::size_t size) {
    // Each thread remembers the plans it has used; only a size new to the
    // thread looks into the shared table, and only a size new to the
    // process plans.
    thread_local std::unordered_map<std::size_t, const RealFft *> known;
    if (const auto found = known.find(size); found != known.end())
        return *found->second;
    static std::mutex planning;
    static std::map<std::size_t, std::unique_ptr<RealFft>> plans;
    const std::lock_guard lock(planning);
    std::unique_ptr<RealFft> &plan = plans[size];
    if (!plan)
        plan.reset(new RealFft(size));
    known.emplace(size, plan.get());
    return *plan;
}

} // namespace analyse::dsp
