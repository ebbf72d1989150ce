/*
 * Builds cookbook high-pass and low-pass sections from a corner, Q and sample rate, sharing the
 * cosine and alpha terms between both designs, and evaluates any section's magnitude response on
 * the unit circle.
 */
#include "dsp/BiquadCoefficients.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace hushnow {
namespace {

struct CookbookTerms {
    double c;      // cos w
    double alpha;  // sin w / (2q)
    double a0;
};

// Example: 1000 Hz at 48000 Hz gives w ≈ 0.1309 rad and cos w ≈ 0.9914; with q = 0.7071, alpha ≈
// 0.0923 and a0 ≈ 1.0923.
CookbookTerms cookbookTerms(double freq, double q, double sampleRate) {
    // min(max(...)) rather than clamp: when 45 % of the rate is below 10 Hz, it wins.
    const double f = std::min(std::max(freq, 10.0), 0.45 * sampleRate);
    const double w = 2 * std::numbers::pi * f / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    return {std::cos(w), alpha, 1 + alpha};
}

}  // namespace

BiquadCoefficients BiquadCoefficients::highpass(double freq, double q, double sampleRate) {
    const auto [c, alpha, a0] = cookbookTerms(freq, q, sampleRate);
    // Every term is divided by a0 so the stored section has a0 = 1; b0 and b2 are equal in this
    // design.
    const double b0 = (1 + c) / 2 / a0;
    return {float(b0), float(-(1 + c) / a0), float(b0), float(-2 * c / a0), float((1 - alpha) / a0)};
}

BiquadCoefficients BiquadCoefficients::lowpass(double freq, double q, double sampleRate) {
    const auto [c, alpha, a0] = cookbookTerms(freq, q, sampleRate);
    const double b0 = (1 - c) / 2 / a0;
    return {float(b0), float((1 - c) / a0), float(b0), float(-2 * c / a0), float((1 - alpha) / a0)};
}

double BiquadCoefficients::responseDb(double atHz, double sampleRate) const {
    const double w = 2 * std::numbers::pi * atHz / sampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = std::polar(1.0, -2 * w);
    const double den = std::abs(1.0 + double(a1) * z1 + double(a2) * z2);
    // The negated test also sends a NaN denominator to −400.
    if (!(den > 1e-20)) return -400;
    const double num = std::abs(double(b0) + double(b1) * z1 + double(b2) * z2);
    // Flooring the ratio at 1e-20 keeps the result at or above −400 dB, the same value as the
    // vanished-denominator case.
    return 20 * std::log10(std::max(num / den, 1e-20));
}

}  // namespace hushnow
