#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hushnow {

// What the sound server says about one device. A property it could not read
// is absent; a direction the device does not have has 0 channels.
struct AudioDeviceRecord {
    std::uint32_t id = 0;             // never 0; valid while the device is connected
    std::optional<std::string> uid;   // persistent unique id
    std::optional<std::string> name;  // display name
    int inputChannels = 0;
    int outputChannels = 0;

    bool operator==(const AudioDeviceRecord&) const = default;
};

// The sound server's device properties, asked afresh on every call.
// Main thread only. Nothing here throws or waits longer than a few seconds.
class AudioDeviceService {
public:
    virtual ~AudioDeviceService() = default;

    // Every device, inputs and outputs, each direction in the server's
    // order. Empty when the server cannot be asked.
    virtual std::vector<AudioDeviceRecord> devices() = 0;

    // The input the server records from when no device is chosen.
    virtual std::optional<std::uint32_t> defaultInputDevice() = 0;
    // The output the server plays to when no device is chosen; nothing when
    // it has none or does not say.
    virtual std::optional<std::uint32_t> defaultOutputDevice() { return std::nullopt; }

    // Asks for a buffer of this many frames on the device and reports the
    // size the server grants; nothing when the device or server refuses.
    // The request is kept for the device and used by every stream the
    // engines open on it later.
    virtual std::optional<std::uint32_t> setBufferFrameSize(std::uint32_t frames, std::uint32_t deviceId) = 0;

    // Why the last call came back empty, in the server's own words.
    virtual std::optional<std::string> lastError() const = 0;
};

}  // namespace hushnow
