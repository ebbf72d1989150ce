/*
 * Tests the band filter in front of detection. configure takes a mode, two corners, sections per
 * side and a sample rate, and builds highpass and lowpass Butterworth cascades. process runs the
 * highpass cascade, then the lowpass one, in place. Voice and custom are active; off and trained
 * leave samples and response alone, yet coefficients are still built. The static responseDb
 * previews a design without the mode's limits, and history survives a corner change but not a new
 * section count.
 */
#include "dsp/DetectionFilter.h"

#include "dsp/Biquad.h"
#include "dsp/Butterworth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace hushnow {
namespace {

// A unit-amplitude sine, whose RMS after settling is about 0.707.
std::vector<float> sine(double hz, double sampleRate, int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = float(std::sin(2 * std::numbers::pi * hz * i / sampleRate));
    return x;
}

TEST(DetectionFilter, StartsInactiveWithTheDefaultCorners) {
    DetectionFilter f;
    EXPECT_EQ(f.mode(), DetectionFilterMode::off);
    EXPECT_FALSE(f.isActive());
    EXPECT_EQ(f.highpassHz(), 300);
    EXPECT_EQ(f.lowpassHz(), 3500);
    EXPECT_EQ(f.sectionsPerSide(), 1);
    EXPECT_TRUE(f.highpassCoefficients().empty());
    // An inactive filter reads 0 dB at any frequency.
    EXPECT_EQ(f.responseDb(1000), 0);
    auto x = sine(50, 48000, 64);
    const auto original = x;
    f.process(x.data(), 64);
    EXPECT_EQ(x, original);
}

TEST(DetectionFilter, CornersAndActivityByMode) {
    struct Case {
        DetectionFilterMode mode;
        double highpassIn, lowpassIn;
        double highpassHz, lowpassHz;
        bool active;
    };
    // Voice ignores the given corners and uses 300 and 3500. Custom clamps 5 to 20 and 30000 to
    // 18000. Off and trained report 20 and 20000 whatever is passed.
    const Case cases[] = {
        {DetectionFilterMode::voice, 1000, 2000, 300, 3500, true},
        {DetectionFilterMode::custom, 5, 30000, 20, 18000, true},
        {DetectionFilterMode::custom, 150, 6000, 150, 6000, true},
        {DetectionFilterMode::custom, 3000, 400, 2000, 500, true},  // crossed corners are kept
        {DetectionFilterMode::off, 150, 6000, 20, 20000, false},
        {DetectionFilterMode::trained, 150, 6000, 20, 20000, false},
    };
    for (const auto& c : cases) {
        DetectionFilter f;
        f.configure(c.mode, c.highpassIn, c.lowpassIn, 2, 48000);
        EXPECT_EQ(f.mode(), c.mode);
        EXPECT_EQ(f.highpassHz(), c.highpassHz) << rawValue(c.mode);
        EXPECT_EQ(f.lowpassHz(), c.lowpassHz) << rawValue(c.mode);
        EXPECT_EQ(f.isActive(), c.active) << rawValue(c.mode);
        // Coefficients are built even when inactive.
        ASSERT_EQ(f.highpassCoefficients().size(), 2u);
        // With two sections per side the Q list is 0.5411961, then 1.306563, so highpass index 1
        // uses 1.306563 and lowpass index 0 uses 0.5411961.
        EXPECT_EQ(f.highpassCoefficients()[1], BiquadCoefficients::highpass(c.highpassHz, 1.306563, 48000));
        EXPECT_EQ(f.lowpassCoefficients()[0], BiquadCoefficients::lowpass(c.lowpassHz, 0.5411961, 48000));
    }
}

TEST(DetectionFilter, CrossedCornersGiveAnEmptyPassBand) {
    DetectionFilter f;
    f.configure(DetectionFilterMode::custom, 2000, 500, 2, 48000);
    // With the highpass at 2000 above the lowpass at 500, every tested frequency falls in one
    // side's stop band, so all read below -15 dB.
    for (double hz : {100.0, 500.0, 1000.0, 2000.0, 8000.0}) EXPECT_LT(f.responseDb(hz), -15) << hz;
}

TEST(DetectionFilter, SectionsPerSideAndSampleRateAreKeptInRange) {
    struct Case {
        int sectionsIn, sections;
        double rateIn, rate;
    };
    // Section counts are kept in 1…4 and the rate is raised to at least 8000, so a rate of 4000 or
    // 0 becomes 8000.
    for (const Case& c : {Case{0, 1, 48000, 48000}, Case{-3, 1, 48000, 48000}, Case{7, 4, 48000, 48000},
                          Case{3, 3, 4000, 8000}, Case{4, 4, 0, 8000}}) {
        DetectionFilter f;
        f.configure(DetectionFilterMode::voice, 0, 0, c.sectionsIn, c.rateIn);
        EXPECT_EQ(f.sectionsPerSide(), c.sections);
        EXPECT_EQ(f.sampleRate(), c.rate);
        ASSERT_EQ(f.highpassCoefficients().size(), std::size_t(c.sections));
        ASSERT_EQ(f.lowpassCoefficients().size(), std::size_t(c.sections));
        const auto q = Butterworth::qValues(c.sections);
        for (int i = 0; i < c.sections; ++i) {
            EXPECT_EQ(f.highpassCoefficients()[i], BiquadCoefficients::highpass(300, q[i], c.rate));
            EXPECT_EQ(f.lowpassCoefficients()[i], BiquadCoefficients::lowpass(3500, q[i], c.rate));
        }
    }
}

TEST(DetectionFilter, VoiceResponseWithOneSectionPerSide) {
    DetectionFilter f;
    f.configure(DetectionFilterMode::voice, 0, 0, 1, 48000);
    struct Point {
        double hz, db, tolerance;
    };
    // At 1000 Hz the two one-section skirts overlap slightly and cost about 0.06 dB in the middle
    // of the band.
    for (const Point& p : {Point{300, -3.0, 0.05}, Point{3500, -3.0, 0.05}, Point{1000, -0.06, 0.005},
                           Point{100, -19.1, 0.05}, Point{10000, -20.7, 0.05}})
        EXPECT_NEAR(f.responseDb(p.hz), p.db, p.tolerance) << p.hz;
}

TEST(DetectionFilter, InactiveModesLeaveSamplesAndResponseAlone) {
    for (auto mode : {DetectionFilterMode::off, DetectionFilterMode::trained}) {
        DetectionFilter f;
        // Voice is configured first, then an inactive mode, to check that the earlier active state
        // does not carry into processing.
        f.configure(DetectionFilterMode::voice, 0, 0, 2, 48000);
        f.configure(mode, 300, 3500, 2, 48000);
        auto x = sine(60, 48000, 256);
        const auto original = x;
        f.process(x.data(), 256);
        EXPECT_EQ(x, original);
        for (double hz : {10.0, 60.0, 1000.0, 19000.0}) EXPECT_EQ(f.responseDb(hz), 0.0);
    }
}

TEST(DetectionFilter, ProcessRunsTheHighpassCascadeThenTheLowpassCascade) {
    DetectionFilter f;
    f.configure(DetectionFilterMode::custom, 200, 5000, 3, 44100);
    std::vector<Biquad> reference(6);
    for (int i = 0; i < 3; ++i) {
        reference[i].setCoefficients(f.highpassCoefficients()[i]);
        reference[3 + i].setCoefficients(f.lowpassCoefficients()[i]);
    }
    auto x = sine(3000, 44100, 600);
    // A slow component of about 70 Hz at 44100, below the 200 Hz corner, gives the highpass
    // something to cut alongside the 3000 Hz tone.
    for (int i = 0; i < 600; ++i) x[i] += 0.5f * float(std::sin(0.01 * i));
    auto y = x;
    // The filter runs in two blocks while the six reference sections each run over the whole
    // buffer, so the section order and the carried state must both match.
    f.process(x.data(), 256);
    f.process(x.data() + 256, 344);
    for (auto& b : reference) b.process(y.data(), 600);
    EXPECT_EQ(x, y);
}

TEST(DetectionFilter, PassesTheBandAndAttenuatesOutsideIt) {
    DetectionFilter f;
    f.configure(DetectionFilterMode::voice, 0, 0, 4, 48000);
    auto rmsAfter = [&](double hz) {
        auto x = sine(hz, 48000, 9600);
        // reset stops the previous tone's tail from leaking in, and only samples 4800 onward are
        // measured, which skips the start-up transient.
        f.reset();
        f.process(x.data(), int(x.size()));
        double sum = 0;
        for (int i = 4800; i < 9600; ++i) sum += double(x[i]) * x[i];
        return std::sqrt(sum / 4800);
    };
    // sqrt(0.5) is the RMS of a unit sine, so 1000 Hz passes almost unchanged, while 60 Hz and 15
    // kHz must fall below 0.001.
    EXPECT_NEAR(rmsAfter(1000), std::sqrt(0.5), 0.01);
    EXPECT_LT(rmsAfter(60), 0.001);
    EXPECT_LT(rmsAfter(15000), 0.001);
}

class FilterHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // A 100 Hz tone warms the filter so its sections hold non-zero history.
        filter.configure(DetectionFilterMode::custom, 300, 3000, 2, 48000);
        auto warm = sine(100, 48000, 300);
        filter.process(warm.data(), 300);
    }
    bool rings() {
        std::vector<float> silence(16, 0.0f);
        filter.process(silence.data(), 16);
        for (float y : silence)
            if (y != 0.0f) return true;
        return false;
    }
    DetectionFilter filter;
};

TEST_F(FilterHistory, MovingACornerKeepsTheHistory) {
    filter.configure(DetectionFilterMode::custom, 400, 3000, 2, 48000);
    EXPECT_TRUE(rings());
}

TEST_F(FilterHistory, ChangingTheSlopeStartsFromZero) {
    filter.configure(DetectionFilterMode::custom, 300, 3000, 3, 48000);
    EXPECT_FALSE(rings());
}

TEST_F(FilterHistory, ResetClearsEverySection) {
    filter.reset();
    EXPECT_FALSE(rings());
    // reset clears the state but leaves the configuration active.
    EXPECT_TRUE(filter.isActive());
}

TEST(DetectionFilter, PreviewMatchesTheConfiguredFilter) {
    DetectionFilter f;
    f.configure(DetectionFilterMode::custom, 150, 6000, 3, 44100);
    for (double hz : {50.0, 150.0, 1000.0, 6000.0, 15000.0})
        EXPECT_NEAR(DetectionFilter::responseDb(hz, 150, 6000, 3, 44100), f.responseDb(hz), 1e-9) << hz;
}

TEST(DetectionFilter, PreviewIgnoresModeLimitsAndTheMinimumRate) {
    // Corners outside the custom limits are kept (only the design's 10 Hz floor applies).
    EXPECT_DOUBLE_EQ(DetectionFilter::responseDb(1000, 5, 30000, 1, 96000),
                     BiquadCoefficients::highpass(10, 0.7071067, 96000).responseDb(1000, 96000) +
                         BiquadCoefficients::lowpass(30000, 0.7071067, 96000).responseDb(1000, 96000));
    // 4000 Hz is not raised to 8000.
    EXPECT_NE(DetectionFilter::responseDb(1000, 300, 1500, 1, 4000),
              DetectionFilter::responseDb(1000, 300, 1500, 1, 8000));
    // Section counts outside 1 … 4 use the nearest list.
    EXPECT_DOUBLE_EQ(DetectionFilter::responseDb(100, 300, 3500, 0, 48000),
                     DetectionFilter::responseDb(100, 300, 3500, 1, 48000));
    EXPECT_DOUBLE_EQ(DetectionFilter::responseDb(100, 300, 3500, 9, 48000),
                     DetectionFilter::responseDb(100, 300, 3500, 4, 48000));
}

TEST(DetectionFilter, SectionsPerSideFromTheSlope) {
    struct Case {
        int slope, sections;
    };
    // Sections per side are the slope divided by 12 in whole numbers, kept in 1…4: 23 gives 1, 47
    // gives 3, 96 gives 4.
    for (const Case& c : {Case{-12, 1}, Case{0, 1}, Case{6, 1}, Case{11, 1}, Case{12, 1}, Case{23, 1}, Case{24, 2},
                          Case{36, 3}, Case{47, 3}, Case{48, 4}, Case{96, 4}})
        EXPECT_EQ(DetectionFilter::sectionsPerSideForSlope(c.slope), c.sections) << c.slope;
}

}  // namespace
}  // namespace hushnow
