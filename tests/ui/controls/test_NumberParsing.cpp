/*
 * Tests the number-field helpers. `parse` reads user text into an optional double: it scales a
 * trailing k, drops unit suffixes and trims spaces and tabs. `parseDecimal` accepts only a whole
 * plain decimal string, and `plain` writes a value for display. A table of inputs drives `parse`,
 * and fixed lists drive the other two. Separate checks cover a round trip from `plain` back
 * through `parse`, both directions under a comma decimal point, and a seeded run of random text.
 */
#include "app/ui/controls/NumberParsing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace hushnow {
namespace {

// One row of the parse table: the input text and the value `parse` must return, or nullopt when
// `parse` must reject the text.
struct ParseCase {
    std::string text;
    std::optional<double> expected;
};

class NumberParsingParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(NumberParsingParse, ReadsWhatTheUserMeant) {
    const ParseCase& c = GetParam();
    const auto parsed = NumberParsing::parse(c.text);
    if (!c.expected) {
        // `value_or(0)` only feeds the failure message, so a text that was wrongly accepted prints
        // the value it produced.
        EXPECT_FALSE(parsed.has_value()) << "'" << c.text << "' gave " << parsed.value_or(0);
        return;
    }
    // ASSERT ends this case before `*parsed` is read when `parse` gave nothing.
    ASSERT_TRUE(parsed.has_value()) << "'" << c.text << "'";
    // EXPECT_DOUBLE_EQ allows four units in the last place, so a value scaled by k, such as
    // 1.5khz, need not match 1500 bit for bit; two infinities of the same sign also compare equal
    // here.
    EXPECT_DOUBLE_EQ(*parsed, *c.expected) << "'" << c.text << "'";
}

// Some rows mark edges: "3k5" fails because k is taken only at the end, "\n5" fails because only
// spaces and tabs are trimmed, "inf" passes while "nan" fails, and "1,000" reads as a thousand.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberParsingParse,
    ::testing::Values(
        // The k suffix scales, alone or before hz.
        ParseCase{"2k", 2000}, ParseCase{"2 kHz", 2000}, ParseCase{"2KHZ", 2000}, ParseCase{"1.5khz", 1500},
        ParseCase{"1.2k", 1200}, ParseCase{"3k5", std::nullopt}, ParseCase{"2kx", std::nullopt},
        // Units are stripped, never converted.
        ParseCase{"-45 dBFS", -45}, ParseCase{"-45db", -45}, ParseCase{"-45", -45}, ParseCase{"54 dB SPL", 54},
        ParseCase{"54dbspl", 54}, ParseCase{"4:1", 4}, ParseCase{"4.0 :1", 4}, ParseCase{"120 ms", 120},
        ParseCase{"0.5 s", 0.5}, ParseCase{"300 Hz", 300}, ParseCase{"1,000", 1000}, ParseCase{"1,000 hz", 1000},
        // Blanks at either end, spaces and tabs only.
        ParseCase{"  \t-12.5\t ", -12.5}, ParseCase{"\n5", std::nullopt},
        // The C library's number forms, in the C locale.
        ParseCase{"+7", 7}, ParseCase{"1e3", 1000}, ParseCase{"0x10", 16},
        ParseCase{"inf", std::numeric_limits<double>::infinity()},
        ParseCase{"-inf", -std::numeric_limits<double>::infinity()},
        // Nothing, leftovers, not-a-number, a typographic minus.
        ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt}, ParseCase{"abc", std::nullopt},
        ParseCase{"nan", std::nullopt}, ParseCase{"-nan", std::nullopt},
        ParseCase{"\xE2\x88\x92"
                  "45",
                  std::nullopt},
        ParseCase{"12 34", std::nullopt}, ParseCase{"db", std::nullopt}, ParseCase{"k", std::nullopt},
        ParseCase{"1.5.2", std::nullopt}));

// Unlike `parse`, `parseDecimal` rejects leading blanks, any unit and every hex form, but still
// takes signs, leading zeros, exponents and inf. A lone "-" is not a number.
TEST(NumberParsingDecimal, TakesTheWholeTextAsADecimalNumberOnly) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // EXPECT_EQ on optionals checks presence first and then exact equality, so "inf" must give
    // exactly HUGE_VAL.
    for (const Case& c :
         {Case{"70", 70}, Case{"-7.5e1", -75}, Case{"+070", 70}, Case{"inf", HUGE_VAL}, Case{"0x46", std::nullopt},
          Case{"-0X46", std::nullopt}, Case{"0x1p6", std::nullopt}, Case{" 70", std::nullopt},
          Case{"70 dB", std::nullopt}, Case{"", std::nullopt}, Case{"0", 0}, Case{"-", std::nullopt}})
        EXPECT_EQ(NumberParsing::parseDecimal(c.text), c.expected) << '"' << c.text << '"';
}

// Traced cases: -45.02 rounds to one decimal as -45.0 and is written "-45", while -44.94 stays
// "-44.9". 7.96 becomes 8.0 and is written "8", and -0.04 rounds to a negative zero written "0".
// 1e20 is written in full digits, not with an exponent.
TEST(NumberParsingPlain, RoundsNearIntegersAndOtherwiseKeepsOneDecimal) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c :
         {Case{-45.02, "-45"}, Case{-44.94, "-44.9"}, Case{7.96, "8"}, Case{-45.26, "-45.3"}, Case{1000, "1000"},
          Case{0.5, "0.5"}, Case{2.5, "2.5"}, Case{-0.04, "0"}, Case{0, "0"}, Case{1e20, "100000000000000000000"}})
        EXPECT_EQ(NumberParsing::plain(c.value), c.text) << c.value;
}

// For infinity the text must be "inf"; for not-a-number the test only requires some non-empty
// text.
TEST(NumberParsingPlain, NeverFailsOnNonFiniteValues) {
    EXPECT_EQ(NumberParsing::plain(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_FALSE(NumberParsing::plain(std::nan("")).empty());
}

// Qt puts the user's locale into the C library at start-up; a decimal comma
// there must change neither what is written nor how it is read.
TEST(NumberParsingUnderADecimalCommaLocale, WritesAndReadsAPoint) {
    // The locale name is copied into a string before the next setlocale call, because that call
    // may overwrite the buffer the returned pointer refers to.
    const std::string saved = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/install-deps generates this locale";
    // Confirms the switch took effect, so the checks below really run with a comma as the C
    // library's decimal point.
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    EXPECT_EQ(NumberParsing::plain(-45.3), "-45.3");
    EXPECT_EQ(NumberParsing::parse("-45.3"), -45.3);
    EXPECT_EQ(NumberParsing::parse("-45.3 dBFS"), -45.3);
    EXPECT_EQ(NumberParsing::parse(NumberParsing::plain(0.5)), 0.5);
    // Puts back the locale saved above so that later tests run under it.
    setlocale(LC_ALL, saved.c_str());
}

TEST(NumberParsingPlain, WhatPlainWritesParsesBack) {
    for (double v : {-100.0, -45.3, -0.5, 0.0, 12.0, 3500.0, 18000.0}) {
        const auto back = NumberParsing::parse(NumberParsing::plain(v));
        ASSERT_TRUE(back.has_value()) << v;
        // The 0.05 tolerance allows for `plain` keeping at most one decimal; the listed values
        // already have one, so they should come back almost exactly.
        EXPECT_NEAR(*back, v, 0.05);
    }
}

// Random text from the characters a number field sees must never crash and,
// when it gives a value, never gives not-a-number.
TEST(NumberParsingFuzz, RandomTextNeverBreaksIt) {
    // The alphabet mixes digits, signs, the letters of suffixes and number words, blanks, a
    // newline and some non-ASCII bytes, so random picks also produce broken byte sequences.
    const std::string alphabet = "0123456789+-.,eEkKhHzZdDbBfFsSmMpPlLxXaAnNiI: \t\n:1\xE2\x88\x92\xFF";
    // A fixed seed makes the 20000 texts the same on every run, so any failure can be reproduced.
    std::mt19937 rng(1234);
    // Lengths run from 0 to 16, so the empty text is among the inputs.
    std::uniform_int_distribution<std::size_t> length(0, 16);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (std::size_t n = length(rng); n > 0; --n) text.push_back(alphabet[pick(rng)]);
        const auto parsed = NumberParsing::parse(text);
        if (parsed) {
            EXPECT_FALSE(std::isnan(*parsed)) << text;
        }
        (void)NumberParsing::plain(parsed.value_or(0));
    }
}

}  // namespace
}  // namespace hushnow
