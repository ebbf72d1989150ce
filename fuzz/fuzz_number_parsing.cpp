// NumberParsing on any text: it answers, and what plain() writes of a value
// it read parses back to that value.
#include "app/ui/controls/NumberParsing.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = hushnow::NumberParsing::parse(text);
    (void)hushnow::NumberParsing::parseWhole(text);
    if (value && std::isfinite(*value) && std::fabs(*value) < 1e15) {
        const auto back = hushnow::NumberParsing::parse(hushnow::NumberParsing::plain(*value));
        if (!back || std::fabs(*back - *value) > 0.05 + std::fabs(*value) * 1e-12) std::abort();
    }
    return 0;
}
