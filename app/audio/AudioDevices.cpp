#include "app/audio/AudioDevices.h"

namespace hushnow {
namespace {

enum class Direction { input, output };

std::vector<AudioInputDevice> listDevices(AudioDeviceService& service, Direction direction) {
    std::vector<AudioInputDevice> devices;
    for (const AudioDeviceRecord& record : service.devices()) {
        const int channels = direction == Direction::input ? record.inputChannels : record.outputChannels;
        if (channels <= 0) continue;
        // Without a unique id a device could not be chosen again later.
        if (!record.uid) continue;
        std::string name =
            record.name ? *record.name : (direction == Direction::input ? "Unknown Input" : "Unknown Output");
        devices.push_back(AudioInputDevice{record.id, *record.uid, std::move(name), channels});
    }
    return devices;
}

std::optional<std::uint32_t> findID(const std::vector<AudioInputDevice>& devices, const std::string& uid) {
    for (const AudioInputDevice& device : devices)
        if (device.uid == uid) return device.id;
    return std::nullopt;
}

}  // namespace

std::vector<AudioInputDevice> AudioDevices::inputDevices(AudioDeviceService& service) {
    return listDevices(service, Direction::input);
}

std::vector<AudioInputDevice> AudioDevices::outputDevices(AudioDeviceService& service) {
    return listDevices(service, Direction::output);
}

std::optional<std::uint32_t> AudioDevices::deviceID(const std::string& uid, AudioDeviceService& service) {
    return findID(inputDevices(service), uid);
}

std::optional<std::uint32_t> AudioDevices::outputDeviceID(const std::string& uid, AudioDeviceService& service) {
    return findID(outputDevices(service), uid);
}

std::optional<std::uint32_t> AudioDevices::setBufferFrameSize(std::uint32_t frames, std::uint32_t deviceID,
                                                              AudioDeviceService& service) {
    return service.setBufferFrameSize(frames, deviceID);
}

}  // namespace hushnow
