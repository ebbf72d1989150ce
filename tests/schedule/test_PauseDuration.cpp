/*
 * Checks that typed pause durations parse to seconds and that a duration is said back in words.
 * Each case pairs a text with its seconds, where -1 means the parser must return nothing. The
 * accepted forms here are hours, minutes and seconds in either letter case, a bare number read as
 * minutes, and surrounding spaces, up to 24 hours.
 */
#include "app/schedule/PauseDuration.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

struct DurationCase {
    const char* text;
    long long seconds;  // -1: refused
};

class PauseDurations : public ::testing::TestWithParam<DurationCase> {};

TEST_P(PauseDurations, ParseAsTyped) {
    const DurationCase& c = GetParam();
    const auto parsed = parsePauseDuration(QString::fromUtf8(c.text));
    // value_or(-1) makes an accepted case that wrongly fails show up as -1 in the message.
    if (c.seconds < 0)
        EXPECT_FALSE(parsed) << c.text;
    else
        EXPECT_EQ(parsed.value_or(std::chrono::seconds(-1)).count(), c.seconds) << c.text;
}

// Refused: over 24 hours, zero, negative, a unit with no number, a number left without a unit
// after 1h, a space inside, too many digits, and fractions.
INSTANTIATE_TEST_SUITE_P(Texts, PauseDurations,
                         ::testing::Values(DurationCase{"10m", 600}, DurationCase{"1h", 3600},
                                           DurationCase{"1h30m", 5400}, DurationCase{"90s", 90},
                                           DurationCase{" 15 ", 900}, DurationCase{"2H", 7200},
                                           DurationCase{"24h", 86400}, DurationCase{"24h1s", -1}, DurationCase{"", -1},
                                           DurationCase{"0m", -1}, DurationCase{"-5m", -1}, DurationCase{"m", -1},
                                           DurationCase{"10x", -1}, DurationCase{"1h30", -1}, DurationCase{"5 m", -1},
                                           DurationCase{"99999999999999999999999m", -1}, DurationCase{"1.5h", -1}));

TEST(PauseDurationText, SaysItInWords) {
    EXPECT_EQ(pauseDurationText(std::chrono::seconds(600)), QStringLiteral("10 minutes"));
    // 5460 s is 3600 + 31 × 60, hence 1 hour 31 minutes.
    EXPECT_EQ(pauseDurationText(std::chrono::seconds(5460)), QStringLiteral("1 hour 31 minutes"));
    EXPECT_EQ(pauseDurationText(std::chrono::seconds(1)), QStringLiteral("1 second"));
}

}  // namespace
}  // namespace hushnow
