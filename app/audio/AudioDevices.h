#pragma once

#include "app/audio/AudioInputDevice.h"
#include "app/platform/AudioDeviceService.h"
#include "app/platform/AudioDeviceWatcher.h"
#include "app/platform/AudioPlatform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hushnow {

// The machine's recording and playback devices, found afresh on every call
// (nothing is cached), and buffer-size requests. Main thread. Failures are
// never reported: an unreadable device is left out, a failed lookup or
// request gives nothing. Each function asks the platform's device service
// unless given another (tests give a fake).
struct AudioDevices {
    // Every device with at least one input channel, in the platform's order.
    static std::vector<AudioInputDevice> inputDevices(AudioDeviceService& service = AudioPlatform::deviceService());
    // Every device with at least one output channel, in the platform's order.
    static std::vector<AudioInputDevice> outputDevices(AudioDeviceService& service = AudioPlatform::deviceService());

    // The same lists from a device watcher's picture. The inputs that monitor
    // an output come after the real inputs (each keeping the server's order)
    // and say which output they monitor.
    static std::vector<AudioInputDevice> inputDevices(const WatchedAudioDevices& watched);
    static std::vector<AudioInputDevice> outputDevices(const WatchedAudioDevices& watched);

    // The id of the first input (output) device whose uid is exactly `uid`.
    static std::optional<std::uint32_t> deviceID(const std::string& uid,
                                                 AudioDeviceService& service = AudioPlatform::deviceService());
    static std::optional<std::uint32_t> outputDeviceID(const std::string& uid,
                                                       AudioDeviceService& service = AudioPlatform::deviceService());

    // Asks the device for buffers of `frames` frames; the size it then
    // reports, which may differ from the one asked for.
    static std::optional<std::uint32_t> setBufferFrameSize(
        std::uint32_t frames, std::uint32_t deviceID, AudioDeviceService& service = AudioPlatform::deviceService());
};

}  // namespace hushnow
