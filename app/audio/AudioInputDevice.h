#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace hushnow {

// One audio device as the device lists show it, inputs and outputs alike.
// Lists key their rows on `id`; two records are equal when all their fields
// are.
struct AudioInputDevice {
    std::uint32_t id = 0;  // valid only while the device is connected
    std::string uid;       // persistent; what the settings store
    std::string name;
    int channelCount = 0;  // in the direction it was listed for
    // An input that records what an output plays (PulseAudio lists every
    // sink's monitor as a source): that output's uid. Listening to it while
    // passing through to that same output feeds the sound back into itself.
    std::optional<std::string> monitorOf{};

    bool operator==(const AudioInputDevice&) const = default;
};

}  // namespace hushnow

template <>
struct std::hash<hushnow::AudioInputDevice> {
    std::size_t operator()(const hushnow::AudioInputDevice& device) const noexcept {
        std::size_t seed = std::hash<std::uint32_t>{}(device.id);
        const auto mix = [&seed](std::size_t value) {
            seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        };
        mix(std::hash<std::string>{}(device.uid));
        mix(std::hash<std::string>{}(device.name));
        mix(std::hash<int>{}(device.channelCount));
        mix(std::hash<std::optional<std::string>>{}(device.monitorOf));
        return seed;
    }
};
