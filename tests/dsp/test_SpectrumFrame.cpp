/*
 * Checks that a SpectrumFrame built from magnitudes and a sample rate starts with -120 dB band
 * levels and no band powers, and that its bin width is half the sample rate over the bin count:
 * 22050 / 1024 = 21.533203125.
 */
#include "dsp/SpectrumFrame.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

TEST(SpectrumFrame, MemberwiseConstructionLeavesTheBandsEmpty) {
    const SpectrumFrame frame(std::vector<float>(1024, -60.0f), 44100);
    EXPECT_EQ(frame.magnitudesDb.size(), 1024u);
    EXPECT_EQ(frame.sampleRate, 44100);
    EXPECT_EQ(frame.lowDb, -120);
    EXPECT_EQ(frame.voiceDb, -120);
    EXPECT_EQ(frame.highDb, -120);
    EXPECT_TRUE(frame.bandPowers.empty());
    EXPECT_EQ(frame.binWidth(), 21.533203125);
}

TEST(SpectrumFrame, BinWidthFollowsTheNumberOfBins) {
    EXPECT_EQ(SpectrumFrame(std::vector<float>(512), 48000).binWidth(), 46.875);
    // With no bins the width is 0, not a division by zero.
    EXPECT_EQ(SpectrumFrame({}, 48000).binWidth(), 0);
}

}  // namespace
}  // namespace hushnow
