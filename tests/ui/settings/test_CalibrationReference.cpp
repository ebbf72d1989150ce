// The calibration field's strict reading of a reference level.

#include "app/ui/settings/CalibrationReference.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hushnow {
namespace {

TEST(CalibrationReference, TakesOnlyAWholeFiniteLevelAMeterCanRead) {
    struct Case {
        std::string text;
        std::optional<double> levelDb;
        bool refused;  // a number, but not a usable level: the field says why
    };
    const Case cases[] = {
        {"70", 70, false},
        {"7e1", 70, false},
        {"94.0", 94, false},
        {"+65.5", 65.5, false},
        {".5e2", 50, false},
        {"20", 20, false},
        {"140", 140, false},
        // Not a number as a whole: no blanks, no units, no trimming.
        {"", std::nullopt, false},
        {" 70", std::nullopt, false},
        {"70 ", std::nullopt, false},
        {"\t70", std::nullopt, false},
        {"70\n", std::nullopt, false},
        {"70 dB", std::nullopt, false},
        {"70dB", std::nullopt, false},
        {"seventy", std::nullopt, false},
        {"7,0", std::nullopt, false},
        {"nan", std::nullopt, false},
        // Decimal only: the C library would read these as 70.
        {"0x46", std::nullopt, false},
        {"0X46", std::nullopt, false},
        {"+0x46", std::nullopt, false},
        {"0x1.18p6", std::nullopt, false},
        {"046", 46, false},
        {std::string("70\0"
                     "5",
                     4),
         std::nullopt, false},
        // Numbers that would make a nonsense offset.
        {"1e400", std::nullopt, true},
        {"inf", std::nullopt, true},
        {"-inf", std::nullopt, true},
        {"19.9", std::nullopt, true},
        {"140.1", std::nullopt, true},
        {"-70", std::nullopt, true},
        {"0", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const CalibrationReference reading = CalibrationReference::read(std::string_view(c.text));
        EXPECT_EQ(reading.levelDb, c.levelDb) << '"' << c.text << '"';
        EXPECT_EQ(!reading.refusal.isEmpty(), c.refused) << '"' << c.text << '"';
        if (c.refused) {
            EXPECT_EQ(reading.refusal, "A reference reading lies between 20 and 140 dB SPL.");
        }
    }
}

TEST(CalibrationReference, ReadsTheFieldsTextTheSameWay) {
    EXPECT_EQ(CalibrationReference::read(QStringLiteral("7e1")).levelDb, 70);
    EXPECT_EQ(CalibrationReference::read(QStringLiteral("\u221270")).levelDb, std::nullopt);  // a typographic minus
    EXPECT_EQ(CalibrationReference::read(QStringLiteral("70\u00A0")).levelDb, std::nullopt);
}

}  // namespace
}  // namespace hushnow
