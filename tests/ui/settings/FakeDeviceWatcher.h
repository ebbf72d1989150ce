#pragma once

#include "app/platform/AudioDeviceWatcher.h"

#include <string>
#include <utility>

namespace hushnow::test {

// A sound server's device events on cue: the test says what the server
// lists, or that there is no server, whenever it likes.
class FakeDeviceWatcher final : public AudioDeviceWatcher {
public:
    struct Shared {
        Handlers handlers;
        bool started = false;
    };

    explicit FakeDeviceWatcher(Shared& shared) : s_(shared) {}

    void start(Handlers handlers) override {
        s_.handlers = std::move(handlers);
        s_.started = true;
    }

private:
    Shared& s_;
};

// One source or sink as the server would list it.
inline WatchedAudioDevice source(std::uint32_t id, const std::string& uid, const std::string& name, int channels,
                                 std::optional<std::string> monitorOf = std::nullopt) {
    return {{id, uid, name, channels, 0}, std::move(monitorOf), 1.0};
}

inline WatchedAudioDevice sink(std::uint32_t id, const std::string& uid, const std::string& name, int channels) {
    return {{id, uid, name, 0, channels}};
}

}  // namespace hushnow::test
