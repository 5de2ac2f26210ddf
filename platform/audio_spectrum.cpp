#include "platform/audio_spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace orvid::platform {

namespace {
// The planner is not thread-safe; the transforms themselves are.
std::mutex& plannerLock()
{
    static std::mutex m;
    return m;
}
} // namespace

SpectrumTransform::SpectrumTransform()
{
    std::lock_guard lock(plannerLock());
    in_ = fftw_alloc_real(kPoints);
    auto* out = fftw_alloc_complex(kPoints / 2 + 1);
    out_ = out;
    // A real input has a conjugate-symmetric transform, so the half spectrum holds every magnitude
    // the block needs; the sign of the exponent does not change a magnitude.
    plan_ = fftw_plan_dft_r2c_1d(kPoints, in_, out, FFTW_ESTIMATE);
}

SpectrumTransform::~SpectrumTransform()
{
    std::lock_guard lock(plannerLock());
    fftw_destroy_plan(static_cast<fftw_plan>(plan_));
    fftw_free(out_);
    fftw_free(in_);
}

void SpectrumTransform::AddPacket(const void* values, std::size_t count)
{
    if (!values || count == 0)
        return;
    if (count >= static_cast<std::size_t>(kPoints)) {
        std::memcpy(window_.data(), values, kPoints * sizeof(std::int16_t));
        return;
    }
    std::memmove(window_.data(), window_.data() + count, (kPoints - count) * sizeof(std::int16_t));
    std::memcpy(window_.data() + (kPoints - count), values, count * sizeof(std::int16_t));
}

std::int32_t SpectrumTransform::Magnitude(double squaredModulus)
{
    const double m = std::sqrt(squaredModulus / kPoints);
    if (!(m < kMaxMagnitude)) // also NaN
        return kMaxMagnitude;
    return static_cast<std::int32_t>(m);
}

void SpectrumTransform::Compute(std::array<std::int32_t, kBins>& block)
{
    for (int n = 0; n < kPoints; ++n)
        in_[n] = window_[n];
    fftw_execute(static_cast<fftw_plan>(plan_));
    const auto* out = static_cast<const fftw_complex*>(out_);
    block[0] = 0;
    for (int k = 1; k < kBins; ++k)
        block[k] = Magnitude(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
}

} // namespace orvid::platform
