/*
 * Builds the device lists from either the device service's records or a watcher's entries, passing
 * each record through listed() so that only devices with channels in the asked direction and a uid
 * appear. The service-backed lists feed deviceID() and outputDeviceID(), which read the devices
 * afresh on every lookup. Watched inputs are split so that monitors follow the real inputs.
 * Buffer-size requests go straight to the service.
 */
#include "app/audio/AudioDevices.h"

#include <iterator>

namespace hushnow {
namespace {

enum class Direction { input, output };

// The device as the lists show it; nothing when it has no channels in that direction.
std::optional<AudioInputDevice> listed(const AudioDeviceRecord& record, Direction direction) {
    // Channels count only in the asked direction: a record with 2 inputs and 0 outputs is listed
    // as an input with channelCount 2 and left out of the outputs.
    const int channels = direction == Direction::input ? record.inputChannels : record.outputChannels;
    if (channels <= 0) return std::nullopt;
    // Without a unique id a device could not be chosen again later.
    if (!record.uid) return std::nullopt;
    // A missing name gets a placeholder for its direction; the uid still tells the device apart.
    std::string name =
        record.name ? *record.name : (direction == Direction::input ? "Unknown Input" : "Unknown Output");
    return AudioInputDevice{record.id, *record.uid, std::move(name), channels};
}

std::vector<AudioInputDevice> listDevices(AudioDeviceService& service, Direction direction) {
    std::vector<AudioInputDevice> devices;
    for (const AudioDeviceRecord& record : service.devices())
        if (auto device = listed(record, direction)) devices.push_back(std::move(*device));
    return devices;
}

// A linear scan in list order, so when two devices share a uid the first one's id wins; no match
// gives nothing.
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

std::vector<AudioInputDevice> AudioDevices::inputDevices(const WatchedAudioDevices& watched) {
    std::vector<AudioInputDevice> inputs;
    std::vector<AudioInputDevice> monitors;
    for (const WatchedAudioDevice& entry : watched.devices) {
        auto device = listed(entry.record, Direction::input);
        if (!device) continue;
        // A record with no monitorOf stays among the real inputs.
        device->monitorOf = entry.monitorOf;
        (device->monitorOf ? monitors : inputs).push_back(std::move(*device));
    }
    // A monitor is rarely the microphone anyone means, so the real inputs come first.
    inputs.insert(inputs.end(), std::make_move_iterator(monitors.begin()), std::make_move_iterator(monitors.end()));
    // Inputs A, monitor M and input B come out as A, B, M.
    return inputs;
}

std::vector<AudioInputDevice> AudioDevices::outputDevices(const WatchedAudioDevices& watched) {
    std::vector<AudioInputDevice> outputs;
    for (const WatchedAudioDevice& entry : watched.devices)
        if (auto device = listed(entry.record, Direction::output)) outputs.push_back(std::move(*device));
    return outputs;
}

std::optional<std::uint32_t> AudioDevices::deviceID(const std::string& uid, AudioDeviceService& service) {
    // A uid that belongs only to an output device finds nothing here, because that device is not
    // in the input list.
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
