/*
 * Tests a single biquad section. A default section passes samples through unchanged. process
 * applies y = b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2] in place, as the worked
 * trace shows. State carries across calls, so split blocks equal one whole block. setCoefficients
 * keeps the history and reset clears it.
 */
#include "dsp/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hushnow {
namespace {

// Two sines, one slow and one near 1.7 rad per sample, so the filter sees both low and high
// frequencies.
std::vector<float> testSignal(int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(std::sin(0.05 * i) + 0.3 * std::sin(1.7 * i + 0.2));
    return x;
}

TEST(Biquad, NewSectionPassesSamplesThrough) {
    Biquad b;
    auto x = testSignal(100);
    const auto original = x;
    b.process(x.data(), int(x.size()));
    EXPECT_EQ(x, original);
    EXPECT_EQ(b.coefficients(), BiquadCoefficients::passthrough());
}

TEST(Biquad, RunsTheDifferenceEquation) {
    Biquad b;
    // Coefficients are given in the order b0, b1, b2, a1, a2.
    b.setCoefficients({0.5f, 0.25f, 0.125f, -0.5f, 0.25f});
    float x[] = {1, 0, 0, 0, 2};
    b.process(x, 5);
    // y0 = .5; y1 = .25 + .5·.5 = .5; y2 = .125 + .5·.5 − .25·.5 = .25;
    // y3 = .5·.25 − .25·.5 = 0; y4 = 1 + 0 − .25·.25 = .9375.
    const float expected[] = {0.5f, 0.5f, 0.25f, 0.0f, 0.9375f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(x[i], expected[i]) << i;
}

TEST(Biquad, EmptyBlockChangesNothing) {
    Biquad a, b;
    const auto k = BiquadCoefficients::lowpass(500, 0.7071067, 48000);
    a.setCoefficients(k);
    b.setCoefficients(k);
    auto x = testSignal(64), y = x;
    a.process(x.data(), 32);
    b.process(y.data(), 32);
    float untouched = 7;
    // A zero count and a negative count with a null pointer must both touch nothing and leave the
    // state alone; the matching output afterwards proves it.
    a.process(&untouched, 0);
    a.process(nullptr, -1);
    EXPECT_EQ(untouched, 7);
    a.process(x.data() + 32, 32);
    b.process(y.data() + 32, 32);
    EXPECT_EQ(x, y);
}

TEST(Biquad, SplitBlocksEqualTheWholeBlock) {
    const auto k = BiquadCoefficients::highpass(300, 0.5411961, 44100);
    // Splits of 1 and 255 put the boundary next to each end, so the history carried over one and
    // two samples is tested.
    for (int split : {1, 2, 3, 100, 255}) {
        Biquad whole, parts;
        whole.setCoefficients(k);
        parts.setCoefficients(k);
        auto x = testSignal(256), y = x;
        whole.process(x.data(), 256);
        parts.process(y.data(), split);
        parts.process(y.data() + split, 256 - split);
        EXPECT_EQ(x, y) << split;
    }
}

TEST(Biquad, SetCoefficientsKeepsHistoryAndResetClearsIt) {
    const auto k = BiquadCoefficients::lowpass(1000, 0.7071067, 48000);
    Biquad b;
    b.setCoefficients(k);
    auto warm = testSignal(50);
    b.process(warm.data(), 50);
    // The same coefficients are set again after warming up, and a silent input sample still
    // produces non-zero output.
    b.setCoefficients(k);
    float zero = 0;
    b.process(&zero, 1);
    EXPECT_NE(zero, 0.0f);  // the history rings on

    b.reset();
    float silence[4] = {};
    b.process(silence, 4);
    for (float y : silence) EXPECT_EQ(y, 0.0f);
}

}  // namespace
}  // namespace hushnow
