#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hushnow {

// A 128-bit universally unique identifier, written in its canonical textual
// form: 36 characters, upper-case hexadecimal in groups 8-4-4-4-12.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // A new version-4 (random) identifier with the RFC 4122 variant bits.
    static Uuid random();

    std::string toString() const;

    // Accepts the canonical form in either letter case; anything else is no value.
    static std::optional<Uuid> fromString(std::string_view text);

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace hushnow

template <>
struct std::hash<hushnow::Uuid> {
    std::size_t operator()(const hushnow::Uuid& id) const noexcept;
};
