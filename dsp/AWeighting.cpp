/*
 * Builds the A-weighting cascade from analogue prototypes by the bilinear transform, then rescales
 * it so the summed response reads 0 dB at 1 kHz.
 */
#include "dsp/AWeighting.h"

#include <cmath>
#include <numbers>

namespace hushnow {
namespace {

constexpr double angular(double hz) { return 2 * std::numbers::pi * hz; }

// s² / (s + ω)², transformed with s = K (1 − z⁻¹) / (1 + z⁻¹).
BiquadCoefficients doublePoleWithZeros(double w, double k) {
    const double p = k + w;
    const double m = w - k;
    const double p2 = p * p;
    // Every term is divided by p², the z⁰ denominator term, so the section's leading denominator
    // coefficient is 1 and is not stored.
    return {float(k * k / p2), float(-2 * k * k / p2), float(k * k / p2), float(2 * m * p / p2), float(m * m / p2)};
}

// 1 / ((s + ωa)(s + ωb)).
BiquadCoefficients twoPoles(double wa, double wb, double k) {
    const double u = (k + wa) * (k + wb);
    return {float(1 / u), float(2 / u), float(1 / u), float(((k + wa) * (wb - k) + (wa - k) * (k + wb)) / u),
            float((wa - k) * (wb - k) / u)};
}

double sumDb(const std::array<BiquadCoefficients, 3>& s, double atHz, double sampleRate) {
    double sum = 0;
    for (const auto& section : s) sum += section.responseDb(atHz, sampleRate);
    return sum;
}

}  // namespace

std::array<BiquadCoefficients, 3> AWeighting::sections(double sampleRate) {
    // The bilinear constant without pre-warping: at 48 kHz, k = 96000.
    const double k = 2 * sampleRate;
    std::array<BiquadCoefficients, 3> s{doublePoleWithZeros(angular(f1), k), doublePoleWithZeros(angular(f4), k),
                                        twoPoles(angular(f2), angular(f3), k)};
    // g cancels the cascade's 1 kHz response: a sum of −3 dB gives g = 10^(3/20) ≈ 1.41. Scaling
    // only the first numerator scales the whole cascade's output.
    const float g = float(std::pow(10.0, -sumDb(s, 1000, sampleRate) / 20));
    s[0].b0 *= g;
    s[0].b1 *= g;
    s[0].b2 *= g;
    return s;
}

double AWeighting::responseDb(double atHz, double sampleRate) { return sumDb(sections(sampleRate), atHz, sampleRate); }

}  // namespace hushnow
