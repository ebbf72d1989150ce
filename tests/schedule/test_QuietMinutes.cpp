/*
 * Checks the panel and sign texts for a lesson's quiet time, and the share of a goal reached.
 * Seconds are shown as whole minutes rounded down, and a goal of 0 means no goal. The sign says
 * nothing with no lesson or under one minute.
 */
#include "app/schedule/QuietMinutes.h"

#include <gtest/gtest.h>

#include <limits>

namespace hushnow {
namespace {

// No seconds means no lesson is going on.
struct QuietCase {
    std::optional<double> seconds;
    int goal;
    const char* panel;
    const char* sign;  // "" for none
};

class QuietTexts : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietTexts, SayTheWholeMinutesAndTheGoal) {
    const QuietCase& c = GetParam();
    EXPECT_EQ(QuietMinutes::panelText(c.seconds, c.goal), QString::fromUtf8(c.panel));
    EXPECT_EQ(QuietMinutes::signText(c.seconds, c.goal).value_or(QString()), QString::fromUtf8(c.sign));
}

// 12 × 60 + 59 s still reads 12 minutes, and negative or NaN seconds read as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuietTexts,
    ::testing::Values(QuietCase{std::nullopt, 0, "No lesson going on", ""},
                      QuietCase{59.9, 0, "Quiet for 0 minutes this lesson", ""},
                      QuietCase{60, 0, "Quiet for 1 minute this lesson", "Quiet for 1 minute today — keep going"},
                      QuietCase{12 * 60 + 59, 0, "Quiet for 12 minutes this lesson",
                                "Quiet for 12 minutes today — keep going"},
                      QuietCase{12 * 60, 20, "Quiet for 12 of 20 minutes this lesson",
                                "Quiet for 12 of 20 minutes today — keep going"},
                      QuietCase{20 * 60, 20, "Quiet for 20 minutes this lesson: goal reached",
                                "Quiet for 20 minutes today — goal reached"},
                      QuietCase{-5, 0, "Quiet for 0 minutes this lesson", ""},
                      QuietCase{std::numeric_limits<double>::quiet_NaN(), 0, "Quiet for 0 minutes this lesson", ""}));

// Progress is seconds over the goal in minutes: 600 s of 20 minutes is 0.5, and 3600 s, three
// times the goal, caps at 1.0.
TEST(QuietProgress, IsAShareOfTheGoalOnlyWithOne) {
    EXPECT_FALSE(QuietMinutes::progress(600, 0));
    EXPECT_FALSE(QuietMinutes::progress(std::nullopt, 20));
    EXPECT_DOUBLE_EQ(QuietMinutes::progress(600, 20).value(), 0.5);
    EXPECT_DOUBLE_EQ(QuietMinutes::progress(3600, 20).value(), 1.0);
}

}  // namespace
}  // namespace hushnow
