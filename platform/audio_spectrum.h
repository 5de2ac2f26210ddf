#pragma once
// The spectrum of the captured sound: 1024 16-bit values through a 1024-point Fourier transform,
// turned into 500 magnitudes. Entry 0 is always 0; entry k (1-499) is the integer part of
// sqrt(|X[k]|^2 / 1024), at most 8192.
//
// The values are taken as they lie in the packets (the channels of a frame follow each other). A
// packet of 1024 values or more gives its first 1024; a shorter one is read only up to its end and
// joins the newest values before it, so the transform always sees the latest 1024 values.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvid::platform {

class SpectrumTransform
{
public:
    static constexpr int kPoints = 1024;
    static constexpr int kBins = 500;
    static constexpr std::int32_t kMaxMagnitude = 8192;

    SpectrumTransform();
    ~SpectrumTransform();
    SpectrumTransform(const SpectrumTransform&) = delete;
    SpectrumTransform& operator=(const SpectrumTransform&) = delete;

    /// Takes one packet of `count` 16-bit values (whole values only; any alignment).
    void AddPacket(const void* values, std::size_t count);
    /// The magnitudes of the current 1024 values into `block`.
    void Compute(std::array<std::int32_t, kBins>& block);
    /// The values the transform reads next.
    const std::array<std::int16_t, kPoints>& Window() const { return window_; }

    /// The integer magnitude of one bin from its squared modulus.
    static std::int32_t Magnitude(double squaredModulus);

private:
    std::array<std::int16_t, kPoints> window_{};
    double* in_ = nullptr;
    void* out_ = nullptr; // fftw_complex[kPoints / 2 + 1]
    void* plan_ = nullptr;
};

} // namespace orvid::platform
