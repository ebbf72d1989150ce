/*
 * Tests the coefficient designs: highpass and lowpass built from a corner, a Q and a sample rate,
 * the passthrough default, clamping of the corner, and responseDb, which reads a section's gain at
 * one frequency. EXPECT_FLOAT_EQ allows small float rounding in the designed values.
 */
#include "dsp/BiquadCoefficients.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

// Compares the five coefficients one by one within float tolerance, where == would demand an exact
// match.
void expectCoefficients(const BiquadCoefficients& k, const BiquadCoefficients& expected) {
    EXPECT_FLOAT_EQ(k.b0, expected.b0);
    EXPECT_FLOAT_EQ(k.b1, expected.b1);
    EXPECT_FLOAT_EQ(k.b2, expected.b2);
    EXPECT_FLOAT_EQ(k.a1, expected.a1);
    EXPECT_FLOAT_EQ(k.a2, expected.a2);
}

TEST(BiquadCoefficients, CookbookDesigns) {
    expectCoefficients(BiquadCoefficients::highpass(1000, 0.7071067, 48000),
                       {0.911586642f, -1.82317328f, 0.911586642f, -1.81534111f, 0.831005573f});
    expectCoefficients(BiquadCoefficients::lowpass(3500, 0.7071067, 48000),
                       {0.0392792299f, 0.0785584599f, 0.0392792299f, -1.36640775f, 0.523524702f});
}

TEST(BiquadCoefficients, PassthroughIsUnity) {
    EXPECT_EQ(BiquadCoefficients::passthrough(), (BiquadCoefficients{1, 0, 0, 0, 0}));
    EXPECT_EQ(BiquadCoefficients{}, BiquadCoefficients::passthrough());
    for (double hz : {20.0, 1000.0, 20000.0})
        EXPECT_NEAR(BiquadCoefficients::passthrough().responseDb(hz, 48000), 0, 1e-12);
}

TEST(BiquadCoefficients, CornerIsKeptBetweenTenHertzAndFortyFivePercentOfTheRate) {
    struct Case {
        double freq, sampleRate, sameAs;
    };
    // Worked clamps: 5 Hz and -100 Hz rise to 10. At 48000, 30000 falls to 45 % of the rate,
    // 21600. At 8000, 4000 falls to 3600. At a 20 Hz rate, 45 % is 9, and 50 maps to 9.
    for (const Case& c : {Case{5, 48000, 10}, Case{-100, 48000, 10}, Case{30000, 48000, 21600}, Case{4000, 8000, 3600},
                          Case{50, 20, 9} /* 45 % below 10 Hz wins */}) {
        EXPECT_EQ(BiquadCoefficients::highpass(c.freq, 0.7, c.sampleRate),
                  BiquadCoefficients::highpass(c.sameAs, 0.7, c.sampleRate))
            << c.freq << " at " << c.sampleRate;
        EXPECT_EQ(BiquadCoefficients::lowpass(c.freq, 0.7, c.sampleRate),
                  BiquadCoefficients::lowpass(c.sameAs, 0.7, c.sampleRate))
            << c.freq << " at " << c.sampleRate;
    }
}

TEST(BiquadCoefficients, ResponseOfButterworthSections) {
    const auto hp = BiquadCoefficients::highpass(1000, 0.7071067, 48000);
    const auto lp = BiquadCoefficients::lowpass(1000, 0.7071067, 48000);
    // A Q of 0.7071067 is the one-section Butterworth value, so both designs read about -3.01 dB
    // at their corner.
    EXPECT_NEAR(hp.responseDb(1000, 48000), -3.01, 0.01);
    EXPECT_NEAR(lp.responseDb(1000, 48000), -3.01, 0.01);
    EXPECT_NEAR(hp.responseDb(20000, 48000), 0, 0.01);
    EXPECT_NEAR(lp.responseDb(20, 48000), 0, 0.01);
    // Twelve dB per octave well into the stop band.
    EXPECT_NEAR(hp.responseDb(125, 48000) - hp.responseDb(250, 48000), -12, 0.1);
}

TEST(BiquadCoefficients, VanishingDenominatorReadsMinus400) {
    const BiquadCoefficients poleOnDc{1, 0, 0, -2, 1};  // 1 − 2z⁻¹ + z⁻² is 0 at DC
    // 1 − 2z⁻¹ + z⁻² has a double root at DC, so the denominator is zero there; the test expects
    // exactly -400, not an infinite or NaN value.
    EXPECT_EQ(poleOnDc.responseDb(0, 48000), -400);
    const BiquadCoefficients zeroOnDc{1, -2, 1, 0, 0};
    EXPECT_EQ(zeroOnDc.responseDb(0, 48000), -400);  // floored at 1e-20 of amplitude
}

}  // namespace
}  // namespace hushnow
