#include "dsp/Biquad.h"

namespace hushnow {

void Biquad::run(const BiquadCoefficients& k, BiquadHistory& history, float* samples, int count) {
    if (count < 1) return;
    // Sums in double, each output narrowed to float before it is fed back, so
    // the carried history is exactly what a whole-block run would hold.
    const double b0 = k.b0, b1 = k.b1, b2 = k.b2, a1 = k.a1, a2 = k.a2;
    float x2 = history.in0, x1 = history.in1, y2 = history.out0, y1 = history.out1;
    for (int n = 0; n < count; ++n) {
        const float x = samples[n];
        const float y = float(b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
        samples[n] = y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    history = {x2, x1, y2, y1};
}

}  // namespace hushnow
