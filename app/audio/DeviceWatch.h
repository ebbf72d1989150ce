#pragma once

#include "app/audio/AudioInputDevice.h"
#include "app/platform/AudioDeviceWatcher.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hushnow {

// The machine's devices, kept current while it lives: the sound server is
// asked in the background (its answers can take seconds, and the interface
// never waits for them) and its device events refresh the lists, so a device
// plugged in or removed shows up within a second.
//
// Until the first answer the lists are empty and hasListed() is false. With
// no sound server, serverError() holds the server library's reason and the
// lists are empty; they fill as soon as a server answers.
//
// Main thread.
class DeviceWatch : public QObject {
    Q_OBJECT

public:
    // Watches the system's sound server.
    explicit DeviceWatch(QObject* parent = nullptr);
    // Watches through the given watcher (tests give a fake).
    explicit DeviceWatch(std::unique_ptr<AudioDeviceWatcher> watcher, QObject* parent = nullptr);
    ~DeviceWatch() override;

    // Every device that can record, the real inputs first in the server's
    // order, then the outputs' monitors (each with `monitorOf` set).
    const std::vector<AudioInputDevice>& inputs() const { return inputs_; }
    // Every device that can play, in the server's order.
    const std::vector<AudioInputDevice>& outputs() const { return outputs_; }

    // The entry of the list with exactly this uid; nothing when it is not connected.
    std::optional<AudioInputDevice> input(const std::string& uid) const;
    std::optional<AudioInputDevice> output(const std::string& uid) const;

    // The name a device had when it was last listed in this run (inputs and
    // outputs alike), for showing a chosen device that has gone; nothing for
    // one never seen.
    std::optional<std::string> lastKnownName(const std::string& uid) const;

    // The server has answered at least once since the watch began.
    bool hasListed() const { return hasListed_; }
    // Why there are no lists: the server's own words. Nothing while it answers.
    const std::optional<QString>& serverError() const { return serverError_; }

    // What the server records from and plays to when nothing is chosen.
    const std::optional<std::string>& defaultInputUid() const { return defaultInputUid_; }
    const std::optional<std::string>& defaultOutputUid() const { return defaultOutputUid_; }
    // The input's volume as the server sets it (1 for 100 %); nothing when
    // the input is not connected or the server gives none.
    std::optional<double> inputVolume(const std::string& uid) const;

signals:
    // inputs() or outputs() changed.
    void devicesChanged();
    // serverError() changed.
    void serverErrorChanged();
    // The default input or output changed.
    void defaultDevicesChanged();
    // An input's volume changed (or an input with a volume came or went).
    void inputVolumesChanged();

private:
    void takeList(WatchedAudioDevices list);
    void takeFailure(const std::string& reason);
    void update(WatchedAudioDevices list, std::optional<QString> error);
    void setServerError(std::optional<QString> error);

    std::unique_ptr<AudioDeviceWatcher> watcher_;
    std::vector<AudioInputDevice> inputs_;
    std::vector<AudioInputDevice> outputs_;
    std::vector<std::pair<std::string, double>> inputVolumes_;
    std::map<std::string, std::string, std::less<>> knownNames_;
    std::optional<std::string> defaultInputUid_;
    std::optional<std::string> defaultOutputUid_;
    std::optional<QString> serverError_;
    bool hasListed_ = false;
};

}  // namespace hushnow
