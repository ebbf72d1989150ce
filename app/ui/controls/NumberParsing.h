#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hushnow {

// What a user types into a number field, and the text such a field starts with.
// Units are stripped, never converted; only a "k" suffix scales.
namespace NumberParsing {

// "2k", "2 kHz" -> 2000; "-45 dBFS" -> -45; "4:1" -> 4; "1,000" -> 1000.
// No value for empty text, leftovers ("3k5", "abc") or not-a-number.
std::optional<double> parse(std::string_view text);

// The text as a whole as the C library reads a number in the C locale: no
// trimming, no units, nothing left over; not-a-number gives no value.
std::optional<double> parseWhole(std::string_view text);

// parseWhole, but a decimal number only: a hexadecimal form ("0x46", which
// the C library reads as 70) is no number here.
std::optional<double> parseDecimal(std::string_view text);

// The nearest integer ("-45", "1000") when the value is within 0.05 of it,
// otherwise one decimal ("-45.3").
std::string plain(double value);

}  // namespace NumberParsing

}  // namespace hushnow
