#pragma once

#include <cstdint>
#include <optional>

namespace hushnow {

// The key codes and modifier mask HushNow's callers name a shortcut with: the
// positions of the keys on a US keyboard (12 is Q) and one bit per modifier.
// HotKey translates them into this desktop's key symbols and modifiers.
namespace VirtualKeys {

inline constexpr std::uint32_t command = 0x100;  // Super here
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t option = 0x800;  // Alt here
inline constexpr std::uint32_t control = 0x1000;
inline constexpr std::uint32_t allModifiers = command | shift | option | control;

inline constexpr std::uint32_t keyQ = 12;

// The X11 key symbol of the key at `keyCode` (letters give their lower-case
// symbol), or none for a code without one here.
std::optional<std::uint32_t> keysym(std::uint32_t keyCode);

}  // namespace VirtualKeys
}  // namespace hushnow
