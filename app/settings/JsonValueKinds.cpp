/*
 * Reads a parsed JSON value as a double, an int, a flag or a string, giving no value unless the
 * conversion is exact. integer and flag build on number, so they also refuse non-finite and
 * inexact values.
 */
#include "app/settings/JsonValueKinds.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace hushnow::JsonValueKinds {

std::optional<double> number(const nlohmann::json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d)) return d;
        return std::nullopt;
    }
    // 2^63 and 2^64 are exact doubles; a conversion back is only defined below them.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        const double d = static_cast<double>(u);
        // Exactness is a round trip: 2^53+1 becomes 2^53 as a double and no longer equals itself,
        // so it is refused. The bound is tested first because converting 2^64 or more back is
        // undefined; the largest uint64 rounds up to 2^64 and fails it.
        if (d < 2 * twoTo63 && static_cast<std::uint64_t>(d) == u) return d;
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        const double d = static_cast<double>(i);
        // Every int64 is at least -2^63, which is exact, so only the upper bound needs checking.
        if (d < twoTo63 && static_cast<std::int64_t>(d) == i) return d;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> integer(const nlohmann::json& value) {
    const std::optional<double> d = number(value);
    // 12.5 fails the whole-number test; 3e9 is whole but lies outside int range and is refused
    // next.
    if (!d || std::trunc(*d) != *d) return std::nullopt;
    if (*d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*d);
}

std::optional<bool> flag(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    const std::optional<double> d = number(value);
    // An empty optional compares unequal to any number, so a string, null or 0.5 falls through to
    // no value.
    if (d == 0.0) return false;
    if (d == 1.0) return true;
    return std::nullopt;
}

std::optional<std::string> text(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

}  // namespace hushnow::JsonValueKinds
