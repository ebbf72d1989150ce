#pragma once

#include <QString>

#include <string_view>

namespace hushnow {

// Texts of the values that sliders and readouts show.
namespace ValueFormats {

// printf-style with one double argument ("%.1f dB").
QString printf(const char* format, double value);
// Truncated toward zero, then " ms" ("12 ms").
QString milliseconds(double ms);
// "%.1f kHz" from 1000 Hz up, "%.0f Hz" below.
QString frequency(double hz);
// A title or text from the enumeration tables (UTF-8).
QString text(std::string_view utf8);

}  // namespace ValueFormats

}  // namespace hushnow
