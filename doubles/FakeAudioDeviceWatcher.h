#pragma once

#include "app/platform/AudioDeviceWatcher.h"

#include <string>
#include <utility>

namespace hushnow::test {

// A device watcher that a test drives: what the server would say, said at
// once on the calling thread.
class FakeAudioDeviceWatcher final : public AudioDeviceWatcher {
public:
    Handlers handlers;
    bool started = false;

    void start(Handlers given) override {
        handlers = std::move(given);
        started = true;
    }

    void list(WatchedAudioDevices devices) const { handlers.listed(std::move(devices)); }
    void fail(const std::string& reason) const { handlers.failed(reason); }
};

// One source or sink as the server would describe it.
inline WatchedAudioDevice source(std::uint32_t id, const std::string& uid, const std::string& name, int channels,
                                 std::optional<double> volume = 1.0,
                                 std::optional<std::string> monitorOf = std::nullopt) {
    return {{id, uid, name, channels, 0}, std::move(monitorOf), volume};
}

inline WatchedAudioDevice sink(std::uint32_t id, const std::string& uid, const std::string& name, int channels) {
    return {{id, uid, name, 0, channels}, std::nullopt, std::nullopt};
}

}  // namespace hushnow::test
