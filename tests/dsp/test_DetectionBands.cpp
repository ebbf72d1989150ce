/*
 * Tests the detection bands. The band edges run from 20 Hz to 16 kHz, and the sampled rows match
 * within 0.05 Hz. Each band is labelled with its centre: plain hertz up to 954, then kilohertz
 * with one decimal.
 */
#include "dsp/DetectionBands.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

TEST(DetectionBands, EdgesSpanTwentyHertzToSixteenKilohertz) {
    const auto& e = DetectionBands::edges();
    EXPECT_DOUBLE_EQ(e.front(), 20.0);
    EXPECT_NEAR(e.back(), 16000.0, 1e-9);
    struct Row {
        int band;
        double lo, hi;
    };
    // Each edge is about 1.232 times the one before, as the rows show: 24.65/20 and 302.3/245.3
    // give the same ratio.
    for (Row r : {Row{0, 20.0, 24.65}, Row{12, 245.3, 302.3}, Row{24, 3008.5, 3707.4}, Row{31, 12983.7, 16000}}) {
        EXPECT_NEAR(e[r.band], r.lo, 0.05) << r.band;
        EXPECT_NEAR(e[r.band + 1], r.hi, 0.05) << r.band;
    }
}

TEST(DetectionBands, LabelsAreTheCentresInHertzThenKilohertz) {
    const char* expected[] = {"22",   "27",   "34",   "42",   "51",   "63",   "78",   "96",   "118",   "146",  "179",
                              "221",  "272",  "336",  "414",  "510",  "628",  "774",  "954",  "1.2k",  "1.4k", "1.8k",
                              "2.2k", "2.7k", "3.3k", "4.1k", "5.1k", "6.2k", "7.7k", "9.5k", "11.7k", "14.4k"};
    for (int i = 0; i < DetectionBands::count; ++i) EXPECT_EQ(DetectionBands::label(i), expected[i]) << i;
}

}  // namespace
}  // namespace hushnow
