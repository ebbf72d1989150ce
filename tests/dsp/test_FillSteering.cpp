// The steering of the pass-through resampler, on a simulated ring between a
// capture clock and an output clock that may drift apart.
#include "dsp/FillSteering.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hushnow {
namespace {

struct Clocks {
    const char* name;
    double drift;      // how much faster the capture clock runs than it says
    double startFill;  // in frames, against a target of 1764
};

struct Outcome {
    double lowestFill = 1e9;
    double lastCorrection = 0;  // averaged over the last second
    double averageFill = 0;     // before each read, over the last second
};

// A 44.1 kHz microphone delivering 512 frames at a time and a 48 kHz output
// reading 1,024, for `seconds`.
Outcome simulate(const Clocks& clocks, double seconds) {
    constexpr double inRate = 44100, outRate = 48000, target = 1764;
    constexpr int blockIn = 512, blockOut = 1024;
    FillSteering steering;
    double fill = clocks.startFill;
    const double inPeriod = blockIn / (inRate * (1 + clocks.drift));
    const double outPeriod = blockOut / outRate;
    double nextIn = inPeriod, nextOut = outPeriod;
    Outcome outcome;
    double correctionSum = 0, fillSum = 0;
    int lastSecondReads = 0;
    while (std::min(nextIn, nextOut) < seconds) {
        if (nextIn < nextOut) {
            fill += blockIn;
            nextIn += inPeriod;
            continue;
        }
        const double faster = steering.update(static_cast<int>(fill), static_cast<int>(target), blockOut, outRate);
        EXPECT_LE(std::abs(faster), FillSteering::maximumCorrection);
        if (nextOut > seconds - 1) {
            correctionSum += faster;
            fillSum += fill;
            ++lastSecondReads;
        }
        fill -= blockOut * inRate / outRate * (1 + faster);
        outcome.lowestFill = std::min(outcome.lowestFill, fill);
        nextOut += outPeriod;
    }
    outcome.lastCorrection = correctionSum / lastSecondReads;
    outcome.averageFill = fillSum / lastSecondReads;
    return outcome;
}

class FillSteeringSettles : public ::testing::TestWithParam<Clocks> {};

// After two minutes the ring holds its target and the learnt correction is
// the clocks' real drift: the pitch is the captured one, to a part in ten
// thousand, and the ring never ran dry on the way.
TEST_P(FillSteeringSettles, OnTheTargetAtTheCapturedPitch) {
    const Clocks& clocks = GetParam();
    const Outcome outcome = simulate(clocks, 120);
    EXPECT_GT(outcome.lowestFill, 0) << clocks.name;
    EXPECT_NEAR(outcome.lastCorrection, clocks.drift, 1e-4) << clocks.name;
    EXPECT_NEAR(outcome.averageFill, 1764, 0.1 * 1764) << clocks.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FillSteeringSettles,
                         ::testing::Values(Clocks{"same clock", 0, 1764}, Clocks{"microphone 300 ppm fast", 3e-4, 1764},
                                           Clocks{"microphone 300 ppm slow", -3e-4, 1764},
                                           Clocks{"a stall left it twice full", 0, 3528},
                                           Clocks{"started a third full", 0, 600}));

TEST(FillSteering, NothingToSteerWithoutATargetOrRate) {
    FillSteering steering;
    EXPECT_EQ(steering.update(5000, 0, 512, 48000), 0);
    EXPECT_EQ(steering.update(5000, 1764, 0, 48000), 0);
    EXPECT_EQ(steering.update(5000, 1764, 512, 0), 0);
}

TEST(FillSteering, ResetForgetsTheLearntRatio) {
    FillSteering steering;
    for (int i = 0; i < 2000; ++i) steering.update(3528, 1764, 1024, 48000);
    EXPECT_GT(steering.learntCorrection(), 0);
    steering.reset();
    EXPECT_EQ(steering.learntCorrection(), 0);
    EXPECT_EQ(steering.update(1764, 1764, 1024, 48000), 0);  // on target, nothing learnt
}

}  // namespace
}  // namespace hushnow
