#pragma once

#include "dsp/BiquadCoefficients.h"

#include <array>

namespace hushnow {

// Digital A-weighting: the IEC 61672 curve as three second-order sections,
// by the bilinear transform without pre-warping, read 0 dB at 1 kHz. Above
// about 5 kHz it falls below the analogue curve, more so at lower rates.
struct AWeighting {
    // Pole frequencies of the curve, Hz.
    static constexpr double f1 = 20.598997;
    static constexpr double f2 = 107.65265;
    static constexpr double f3 = 737.86223;
    static constexpr double f4 = 12194.217;

    // The double pole at f1 (with s²), the double pole at f4 (with s²), then
    // the poles at f2 and f3; normalised through the first section's gain.
    static std::array<BiquadCoefficients, 3> sections(double sampleRate);

    // Sum of the three sections' responses in dB at a frequency.
    static double responseDb(double atHz, double sampleRate);
};

}  // namespace hushnow
