/*
 * Keeps a main-thread copy of the sound server's device lists, default devices and input volumes,
 * fed by a platform watcher's callbacks. Both a fresh list and a failure go through update. It
 * compares the new state with the stored one, replaces the stored state whole, and then emits one
 * signal per kind of change, after the server error has been set. Names seen during the run go
 * into a map that only grows, so a device that has gone can still be shown by name.
 */
#include "app/audio/DeviceWatch.h"

#include "app/audio/AudioDevices.h"
#include "app/platform/AudioPlatform.h"

#include <algorithm>
#include <utility>

namespace hushnow {
namespace {

// Linear search that returns a copy of the first entry with this uid, or nothing when no entry
// matches.
std::optional<AudioInputDevice> findByUid(const std::vector<AudioInputDevice>& devices, const std::string& uid) {
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.uid == uid; });
    if (found == devices.end()) return std::nullopt;
    return *found;
}

}  // namespace

DeviceWatch::DeviceWatch(QObject* parent) : DeviceWatch(AudioPlatform::makeDeviceWatcher(), parent) {}

DeviceWatch::DeviceWatch(std::unique_ptr<AudioDeviceWatcher> watcher, QObject* parent)
    : QObject(parent), watcher_(std::move(watcher)) {
    // The watcher lives no longer than this object, so it may call back into it.
    watcher_->start({[this](WatchedAudioDevices list) { takeList(std::move(list)); },
                     [this](const std::string& reason) { takeFailure(reason); }});
}

DeviceWatch::~DeviceWatch() = default;

std::optional<AudioInputDevice> DeviceWatch::input(const std::string& uid) const { return findByUid(inputs_, uid); }

std::optional<AudioInputDevice> DeviceWatch::output(const std::string& uid) const { return findByUid(outputs_, uid); }

std::optional<double> DeviceWatch::inputVolume(const std::string& uid) const {
    for (const auto& [device, volume] : inputVolumes_)
        if (device == uid) return volume;
    return std::nullopt;
}

std::optional<std::string> DeviceWatch::lastKnownName(const std::string& uid) const {
    const auto found = knownNames_.find(uid);
    if (found == knownNames_.end()) return std::nullopt;
    return found->second;
}

void DeviceWatch::takeList(WatchedAudioDevices list) { update(std::move(list), std::nullopt); }

void DeviceWatch::takeFailure(const std::string& reason) {
    // Without a server there are no devices; the reason says why.
    update({}, QString::fromStdString(reason));
}

void DeviceWatch::update(WatchedAudioDevices list, std::optional<QString> error) {
    std::vector<AudioInputDevice> inputs = AudioDevices::inputDevices(list);
    std::vector<AudioInputDevice> outputs = AudioDevices::outputDevices(list);
    std::vector<std::pair<std::string, double>> volumes;
    // Only devices with a uid, at least one input channel and a reported volume get a volume
    // entry. The pairs keep the list's order, so a mere reordering also counts as a volume change.
    for (const WatchedAudioDevice& device : list.devices)
        if (device.record.uid && device.record.inputChannels > 0 && device.inputVolume)
            volumes.emplace_back(*device.record.uid, *device.inputVolume);

    const bool answered = !error.has_value();
    // The first successful answer counts as a device change even when both lists stay empty, so
    // listeners learn that hasListed() is now true. A failure before any answer leaves both lists
    // empty and emits nothing for them.
    const bool devicesDiffer = (answered && !hasListed_) || inputs != inputs_ || outputs != outputs_;
    const bool defaultsDiffer = list.defaultInputUid != defaultInputUid_ || list.defaultOutputUid != defaultOutputUid_;
    const bool volumesDiffer = volumes != inputVolumes_;

    if (answered) hasListed_ = true;
    // Entries in knownNames_ are never erased; a device listed again under a new name overwrites
    // its older one.
    for (const auto* list : {&inputs, &outputs})
        for (const AudioInputDevice& device : *list) knownNames_[device.uid] = device.name;
    inputs_ = std::move(inputs);
    outputs_ = std::move(outputs);
    inputVolumes_ = std::move(volumes);
    defaultInputUid_ = std::move(list.defaultInputUid);
    defaultOutputUid_ = std::move(list.defaultOutputUid);

    // The error first, so that a view redrawing on the emptied lists can say why they are empty.
    setServerError(std::move(error));
    if (devicesDiffer) emit devicesChanged();
    if (defaultsDiffer) emit defaultDevicesChanged();
    if (volumesDiffer) emit inputVolumesChanged();
}

void DeviceWatch::setServerError(std::optional<QString> error) {
    if (error == serverError_) return;
    serverError_ = std::move(error);
    emit serverErrorChanged();
}

}  // namespace hushnow
