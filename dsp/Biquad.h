#pragma once

#include "dsp/BiquadCoefficients.h"

namespace hushnow {

// What a section carries from one block to the next.
struct BiquadHistory {
    float in0 = 0;   // x[n−2]
    float in1 = 0;   // x[n−1]
    float out0 = 0;  // y[n−2]
    float out1 = 0;  // y[n−1]
};

// One filter section for use from a single thread. Sections whose
// coefficients change while another thread filters live in a BiquadCascade.
class Biquad {
public:
    Biquad() = default;  // pass-through

    // Keeps the history, so a change of coefficients mid-stream does not click.
    void setCoefficients(const BiquadCoefficients& coefficients) { coefficients_ = coefficients; }
    const BiquadCoefficients& coefficients() const { return coefficients_; }

    void reset() { history_ = {}; }

    // Filters `count` samples in place; a block split anywhere gives the same
    // output as the whole block.
    void process(float* samples, int count) { run(coefficients_, history_, samples, count); }

    // The difference equation over one block, shared with BiquadCascade.
    static void run(const BiquadCoefficients& k, BiquadHistory& history, float* samples, int count);

private:
    BiquadCoefficients coefficients_;
    BiquadHistory history_;
};

}  // namespace hushnow
