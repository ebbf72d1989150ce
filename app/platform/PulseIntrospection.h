#pragma once

#include "app/platform/PulseConnection.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct pa_channel_map;
struct pa_sample_spec;

namespace hushnow {

// What the server says about one source or sink.
struct PulseDeviceInfo {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();  // the server's "no index"
    std::string name;                                                 // persistent, unique among sources and sinks
    std::string description;                                          // for people; may be empty
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    // The channel positions, in the server's numbering.
    std::vector<int> channelPositions;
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

    // A float stream's format on the device, with `channels` channels (the
    // device's own when 0): its rate, and its channel map where it fits,
    // otherwise the server's default map for that many channels.
    static void streamFormat(const PulseDeviceInfo& device, std::uint8_t channels, pa_sample_spec& spec,
                             pa_channel_map& map);
};

}  // namespace hushnow
