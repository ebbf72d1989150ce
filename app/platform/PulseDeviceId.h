#pragma once

#include <cstdint>
#include <optional>

namespace hushnow {

// Device ids over PulseAudio's object indices. Sources (inputs) and sinks
// (outputs) are numbered separately by the server and both start at 0, while
// callers take 0 for "no device" and pass an id without saying which kind it
// is. So an id is the index plus one, with the top bit set for sinks.
struct PulseDeviceId {
    enum class Kind { source, sink };

    static constexpr std::uint32_t sinkBit = 0x8000'0000u;

    static constexpr std::uint32_t forSource(std::uint32_t index) { return (index + 1) & ~sinkBit; }
    static constexpr std::uint32_t forSink(std::uint32_t index) { return ((index + 1) & ~sinkBit) | sinkBit; }

    static constexpr Kind kind(std::uint32_t id) { return (id & sinkBit) ? Kind::sink : Kind::source; }
    // The server's index, or nothing for 0 (no device).
    static constexpr std::optional<std::uint32_t> index(std::uint32_t id) {
        const std::uint32_t plusOne = id & ~sinkBit;
        if (plusOne == 0) return std::nullopt;
        return plusOne - 1;
    }
};

}  // namespace hushnow
