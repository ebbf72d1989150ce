#pragma once

#include <string>
#include <string_view>

namespace hushnow {

// JSON has no NaN or infinity, yet other writers produce them (NaN, Infinity,
// -Infinity) and a hand-edited 1e999 overflows. A strict parser then rejects
// the whole text and every good value in it is lost. This returns the text
// with each such number replaced by null, so only those values are lost.
// Strings and everything else are left exactly as they were.
std::string nullNonFiniteNumbers(std::string_view json);

}  // namespace hushnow
