#include "dsp/AWeighting.h"

#include <gtest/gtest.h>

#include <numbers>

namespace hushnow {
namespace {

TEST(AWeighting, PoleFrequencies) {
    EXPECT_EQ(AWeighting::f1, 20.598997);
    EXPECT_EQ(AWeighting::f2, 107.65265);
    EXPECT_EQ(AWeighting::f3, 737.86223);
    EXPECT_EQ(AWeighting::f4, 12194.217);
    EXPECT_DOUBLE_EQ(2 * std::numbers::pi * AWeighting::f1, 129.42731529303637);
    EXPECT_DOUBLE_EQ(2 * std::numbers::pi * AWeighting::f4, 76618.52508695953);
}

TEST(AWeighting, ResponseAt48kHz) {
    struct Point {
        double hz, db;
    };
    // The expected values are rounded to 0.1 dB; 100 Hz reads −19.149, right
    // at the rounding boundary, hence the half-step-plus tolerance.
    for (const Point& p : {Point{31.5, -39.5}, Point{100, -19.2}, Point{1000, 0.0}, Point{4000, 0.9},
                           Point{10000, -3.7}, Point{16000, -13.1}, Point{20000, -25.2}})
        EXPECT_NEAR(AWeighting::responseDb(p.hz, 48000), p.db, 0.052) << p.hz;
}

TEST(AWeighting, ReadsZeroAtOneKilohertzAtEveryRate) {
    for (double rate : {8000.0, 16000.0, 44100.0, 48000.0, 96000.0})
        EXPECT_NEAR(AWeighting::responseDb(1000, rate), 0.0, 1e-4) << rate;
}

TEST(AWeighting, At44100TheTrebleFallsFurther) {
    for (double hz : {31.5, 100.0, 1000.0, 4000.0})
        EXPECT_NEAR(AWeighting::responseDb(hz, 44100), AWeighting::responseDb(hz, 48000), 0.05) << hz;
    EXPECT_NEAR(AWeighting::responseDb(10000, 44100), -4.0, 0.05);
}

TEST(AWeighting, SectionShapes) {
    const auto s = AWeighting::sections(48000);
    // Sections 1 and 2 have the double zero at DC (b1 = −2·b0 = −2·b2),
    // section 3 a double zero at Nyquist (b1 = 2·b0 = 2·b2).
    EXPECT_FLOAT_EQ(s[0].b1, -2 * s[0].b0);
    EXPECT_FLOAT_EQ(s[0].b2, s[0].b0);
    EXPECT_FLOAT_EQ(s[1].b1, -2 * s[1].b0);
    EXPECT_FLOAT_EQ(s[2].b1, 2 * s[2].b0);
    // Double real poles: a1² = 4·a2.
    EXPECT_NEAR(s[0].a1 * s[0].a1, 4 * s[0].a2, 1e-5);
    EXPECT_NEAR(s[1].a1 * s[1].a1, 4 * s[1].a2, 1e-5);
    // Only the first section carries the normalisation.
    const double k = 2 * 48000.0, w4 = 2 * std::numbers::pi * AWeighting::f4;
    EXPECT_FLOAT_EQ(s[1].b0, float(k * k / ((k + w4) * (k + w4))));
}

}  // namespace
}  // namespace hushnow
