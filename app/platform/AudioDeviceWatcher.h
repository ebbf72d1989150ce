#pragma once

#include "app/platform/AudioDeviceService.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hushnow {

// One device as the watcher reports it: what the device service lists, and
// what the live lists and the calibration need beyond that.
struct WatchedAudioDevice {
    AudioDeviceRecord record;
    // For the source that monitors a sink (what the sink plays): that sink's uid.
    std::optional<std::string> monitorOf{};
    // A source's volume as the server sets it, 1 for 100 % (the channels' average).
    std::optional<double> inputVolume{};

    bool operator==(const WatchedAudioDevice&) const = default;
};

// Everything the server said in one answer.
struct WatchedAudioDevices {
    std::vector<WatchedAudioDevice> devices;  // sources in the server's order, then sinks
    std::optional<std::string> defaultInputUid{};
    std::optional<std::string> defaultOutputUid{};

    bool operator==(const WatchedAudioDevices&) const = default;
};

// Keeps a current picture of the sound server's devices without ever making
// its caller wait: it asks in the background, listens to the server's device
// events and asks again when something changed, and keeps trying to connect
// while there is no server.
class AudioDeviceWatcher {
public:
    struct Handlers {
        // A fresh, whole picture; after every change the server announces.
        std::function<void(WatchedAudioDevices)> listed;
        // There is no server, or it went away: the server library's own words.
        // The watcher goes on trying, and calls `listed` once one answers.
        std::function<void(std::string reason)> failed;
    };

    virtual ~AudioDeviceWatcher() = default;

    // Main thread. Begins watching; the handlers are called later on the main
    // thread (never from inside start) for as long as the watcher lives.
    virtual void start(Handlers handlers) = 0;
};

}  // namespace hushnow
