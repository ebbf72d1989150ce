/*
 * Tests the static compressor curve. gainReductionDb gives the dB removed for a given input level,
 * threshold, ratio and knee width, and outputDb must equal the input minus that reduction. The
 * cases cover inputs below, inside and above a 6 dB soft knee, hard knees, and ratios that reduce
 * nothing.
 */
#include "dsp/CompressorCurve.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

struct CurveCase {
    double inputDb, thresholdDb, ratio, kneeDb;
    double gainReductionDb;
};

TEST(CompressorCurve, GainReductionFollowsTheSoftKneeCurve) {
    // Worked at threshold -30, ratio 4, knee 6: the knee spans -33 to -27. Above it the reduction
    // is (input + 30)·0.75, so -20 gives 7.5. Inside it the reduction is 0.75·(input + 33)²/12, so
    // -30 gives 0.5625 and -27 gives 2.25, where both formulas agree.
    const CurveCase cases[] = {
        {-33, -30, 4, 6, 0.0},                            // at the knee's lower end
        {-40, -30, 4, 6, 0.0},                            // below the knee
        {-30, -30, 4, 6, 0.5625},                         // on the threshold, inside the knee
        {-27, -30, 4, 6, 2.25},                           // knee meets the straight piece
        {-20, -30, 4, 6, 7.5},     {0, -30, 4, 6, 22.5},  // also the automatic make-up for these settings
        {-29, -30, 4, 0.01, 0.75},                        // hard knee
        {-29, -30, 4, 0, 0.75},    {-31, -30, 4, 0, 0.0}, {-30, -30, 4, 0, 0.0}, {-10, -30, 2, 10, 10.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CompressorCurve::gainReductionDb(c.inputDb, c.thresholdDb, c.ratio, c.kneeDb), c.gainReductionDb,
                    1e-12)
            << "input " << c.inputDb << " knee " << c.kneeDb;
        EXPECT_NEAR(CompressorCurve::outputDb(c.inputDb, c.thresholdDb, c.ratio, c.kneeDb),
                    c.inputDb - c.gainReductionDb, 1e-12);
    }
}

TEST(CompressorCurve, KneeJoinsBothStraightPiecesSmoothly) {
    // Equal differences on either side of each knee edge show that the slope has no jump there.
    const double step = 1e-6;
    for (double edge : {-33.0, -27.0}) {
        const double below = CompressorCurve::gainReductionDb(edge - step, -30, 4, 6);
        const double at = CompressorCurve::gainReductionDb(edge, -30, 4, 6);
        const double above = CompressorCurve::gainReductionDb(edge + step, -30, 4, 6);
        EXPECT_NEAR(at - below, above - at, 1e-9) << edge;
    }
}

TEST(CompressorCurve, RatioAtOrBelowOneReducesNothing) {
    for (double ratio : {1.0, 0.5, 0.0, -3.0})
        for (double input : {-60.0, -30.0, 0.0, 12.0})
            for (double knee : {0.0, 6.0}) {
                // Any ratio of 1 or less, including zero and negative ones, gives exactly zero
                // reduction and leaves the output equal to the input.
                EXPECT_EQ(CompressorCurve::gainReductionDb(input, -30, ratio, knee), 0.0);
                EXPECT_EQ(CompressorCurve::outputDb(input, -30, ratio, knee), input);
            }
}

}  // namespace
}  // namespace hushnow
