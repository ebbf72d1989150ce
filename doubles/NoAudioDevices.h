#pragma once

#include "app/platform/AudioDeviceService.h"

namespace hushnow {

// A machine without sound devices: the analysis must never ask (or change)
// the real sound server, whatever the settings name.
class NoAudioDevices final : public AudioDeviceService {
public:
    std::vector<AudioDeviceRecord> devices() override { return {}; }
    std::optional<std::uint32_t> defaultInputDevice() override { return std::nullopt; }
    std::optional<std::uint32_t> setBufferFrameSize(std::uint32_t, std::uint32_t) override { return std::nullopt; }
    std::optional<std::string> lastError() const override { return std::nullopt; }
};

}  // namespace hushnow
