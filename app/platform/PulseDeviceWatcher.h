#pragma once

#include "app/platform/AudioDeviceWatcher.h"

#include <memory>
#include <string>

namespace hushnow {

// Watches a PulseAudio server's sources and sinks on a main loop thread of
// its own: it connects without waiting, subscribes to the server's source,
// sink and server events, and after each burst of events asks for the whole
// picture again (sources with their volumes and what they monitor, sinks,
// the default devices) and hands it to the main thread. While there is no
// server it reports the library's reason and tries again every second.
class PulseDeviceWatcher final : public AudioDeviceWatcher {
public:
    // server: a PulseAudio server address; empty for the usual one.
    explicit PulseDeviceWatcher(std::string server = {});
    ~PulseDeviceWatcher() override;

    void start(Handlers handlers) override;

private:
    struct Loop;
    std::string server_;
    std::unique_ptr<Loop> loop_;
};

}  // namespace hushnow
