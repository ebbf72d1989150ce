#pragma once

#include "app/platform/AudioDeviceService.h"

#include <map>

namespace hushnow::test {

// Device properties that a test sets out: a device list, a default input,
// and per device the buffer size it grants (or refusal).
class FakeAudioDeviceService final : public AudioDeviceService {
public:
    std::vector<AudioDeviceRecord> records;
    std::optional<std::uint32_t> defaultInput;
    // Granted size per device id; a device not listed refuses.
    std::map<std::uint32_t, std::uint32_t> grantedFrames;
    // What was asked, in order: (frames, device id).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bufferRequests;
    int deviceQueries = 0;

    std::vector<AudioDeviceRecord> devices() override {
        ++deviceQueries;
        return records;
    }
    std::optional<std::uint32_t> defaultInputDevice() override { return defaultInput; }
    std::optional<std::uint32_t> setBufferFrameSize(std::uint32_t frames, std::uint32_t deviceId) override {
        bufferRequests.emplace_back(frames, deviceId);
        auto found = grantedFrames.find(deviceId);
        if (found == grantedFrames.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> lastError() const override { return std::nullopt; }
};

}  // namespace hushnow::test
