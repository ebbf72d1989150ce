#pragma once

#include "app/platform/PulseConnection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hushnow {

// What the server says about one source or sink.
struct PulseDeviceInfo {
    std::uint32_t index = PA_INVALID_INDEX;
    std::string name;         // persistent, unique among sources and sinks
    std::string description;  // for people; may be empty
    pa_sample_spec sampleSpec{};
    pa_channel_map channelMap{};
};

// Questions to the server, each answered within the connection's timeout.
// Main thread, with the connection's lock held. Each returns 0 or a PA_ERR_*
// code (PA_ERR_NOENTITY when there is no such device).
struct PulseIntrospection {
    static int sources(PulseConnection& connection, std::vector<PulseDeviceInfo>& out);
    static int sinks(PulseConnection& connection, std::vector<PulseDeviceInfo>& out);
    // An empty name asks for the server's default device.
    static int source(PulseConnection& connection, const std::string& name, PulseDeviceInfo& out);
    static int sink(PulseConnection& connection, const std::string& name, PulseDeviceInfo& out);
    static int sourceByIndex(PulseConnection& connection, std::uint32_t index, PulseDeviceInfo& out);
    static int sinkByIndex(PulseConnection& connection, std::uint32_t index, PulseDeviceInfo& out);
    static int defaultDeviceNames(PulseConnection& connection, std::string& source, std::string& sink);
};

}  // namespace hushnow
