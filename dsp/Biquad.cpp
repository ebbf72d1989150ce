#include "dsp/Biquad.h"

namespace hushnow {

void Biquad::run(const BiquadCoefficients& k, BiquadHistory& history, float* samples, int count) {
    if (count < 1) return;
    // Single precision throughout, like the coefficients. The carried history
    // is exactly what a whole-block run would hold at that point.
    const float b0 = k.b0, b1 = k.b1, b2 = k.b2, a1 = k.a1, a2 = k.a2;
    float x2 = history.in0, x1 = history.in1, y2 = history.out0, y1 = history.out1;
    for (int n = 0; n < count; ++n) {
        const float x = samples[n];
        // y[n−1] enters last: it is the only term that waits on the previous output.
        const float y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
        samples[n] = y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    history = {x2, x1, y2, y1};
}

}  // namespace hushnow
