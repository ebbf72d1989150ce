#pragma once

#include "app/platform/AudioDeviceService.h"
#include "app/platform/PulseConnection.h"

#include <memory>
#include <string>

namespace hushnow {

// Device properties from PulseAudio introspection: a source is an input and
// a sink an output; the device's name is its unique id and its description
// its display name; its sample format gives the channel count. Ids are
// PulseDeviceId values.
//
// A buffer-size request is remembered for the device (BufferSizeRequests)
// and answered by opening a short stream on it that asks for that size and
// reading what the server granted.
class PulseDeviceService final : public AudioDeviceService {
public:
    // server: a PulseAudio server address; empty for the usual one.
    explicit PulseDeviceService(std::string server = {});
    ~PulseDeviceService() override;

    std::vector<AudioDeviceRecord> devices() override;
    std::optional<std::uint32_t> defaultInputDevice() override;
    std::optional<std::uint32_t> defaultOutputDevice() override;
    std::optional<std::uint32_t> setBufferFrameSize(std::uint32_t frames, std::uint32_t deviceId) override;
    std::optional<std::string> lastError() const override;

private:
    bool connectIfNeeded();
    void fail(int code);

    std::string server_;
    std::unique_ptr<PulseConnection> connection_;
    std::optional<std::string> lastError_;
};

}  // namespace hushnow
