/*
 * Tests a chain of biquad sections that run in order on one buffer. An empty cascade changes
 * nothing, and a filled one matches separate Biquads run one after another. setCoefficients keeps
 * the history only while the number of sections stays the same. The fixture warms three sections
 * with noise so the history tests can tell ringing apart from silence.
 */
#include "dsp/BiquadCascade.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace hushnow {
namespace {

// A linear congruential generator, so each seed gives the same samples on every run. The values
// fall in [-1, 1] in steps of 0.001, because seed >> 8 is never negative and % 2001 gives 0 to
// 2000.
std::vector<float> noise(int n, unsigned seed = 1) {
    std::vector<float> x(n);
    for (auto& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int(seed >> 8) % 2001 - 1000) / 1000.0f;
    }
    return x;
}

const std::array<BiquadCoefficients, 3> someSections{
    BiquadCoefficients::highpass(200, 0.7071067, 48000),
    BiquadCoefficients::lowpass(2000, 0.5411961, 48000),
    BiquadCoefficients::lowpass(2000, 1.306563, 48000),
};

TEST(BiquadCascade, EmptyCascadeLeavesSamplesAlone) {
    BiquadCascade c;
    auto x = noise(64);
    const auto original = x;
    c.process(x.data(), 64);
    EXPECT_EQ(x, original);
    EXPECT_EQ(c.sectionCount(), 0);
}

TEST(BiquadCascade, RunsItsSectionsInOrderLikeSeparateBiquads) {
    BiquadCascade cascade;
    cascade.setCoefficients(someSections);
    std::array<Biquad, 3> separate;
    for (int i = 0; i < 3; ++i) separate[i].setCoefficients(someSections[i]);

    auto x = noise(512), y = x;
    for (int offset : {0, 256, 300}) {
        // Blocks of 256, 44 and 212 samples cover all 512 without gaps, so state must carry across
        // two uneven boundaries.
        const int n = offset == 0 ? 256 : offset == 256 ? 44 : 212;
        cascade.process(x.data() + offset, n);
        for (auto& b : separate) b.process(y.data() + offset, n);
    }
    EXPECT_EQ(x, y);
    EXPECT_EQ(cascade.coefficients().size(), 3u);
}

class CascadeHistory : public ::testing::Test {
protected:
    void SetUp() override {
        cascade.setCoefficients(someSections);
        auto warm = noise(300);
        cascade.process(warm.data(), 300);
    }
    // Output of a silent block: non-zero while the history still rings.
    bool rings() {
        std::vector<float> silence(16, 0.0f);
        cascade.process(silence.data(), 16);
        for (float y : silence)
            if (y != 0.0f) return true;
        return false;
    }
    BiquadCascade cascade;
};

TEST_F(CascadeHistory, SameNumberOfSectionsKeepsTheHistory) {
    auto moved = someSections;
    moved[0] = BiquadCoefficients::highpass(250, 0.7071067, 48000);
    cascade.setCoefficients(moved);
    EXPECT_TRUE(rings());
}

TEST_F(CascadeHistory, ANewNumberOfSectionsStartsFromZero) {
    // Two sections instead of three is a new shape, so the cascade starts from zero history.
    cascade.setCoefficients(std::span(someSections).first(2));
    EXPECT_FALSE(rings());
}

TEST_F(CascadeHistory, ResetClearsTheHistory) {
    cascade.reset();
    EXPECT_FALSE(rings());
    // reset clears the state but keeps all three sections.
    EXPECT_EQ(cascade.sectionCount(), 3);
}

TEST_F(CascadeHistory, SetCoefficientsAndResetClearsTheHistory) {
    cascade.setCoefficientsAndReset(someSections);
    EXPECT_FALSE(rings());
}

}  // namespace
}  // namespace hushnow
