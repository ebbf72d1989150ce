/*
 * Provides blocking PulseAudio introspection helpers over a PulseConnection, called with its loop
 * lock held. Each helper starts a library query whose callback fills a query object on the
 * caller's stack and signals the connection. waitFor() then sleeps until the operation ends, times
 * out or the context fails; on timeout the operation is cancelled, so no callback touches the
 * query after the helper returns. Lookups by an empty name fall back to the server's default
 * device names. streamFormat turns a device's details into a float stream format with a usable
 * channel map.
 */
#include "app/platform/PulseIntrospection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace hushnow {
namespace {

// Gathers one list query: entries are appended to out, and failed marks an end of list that
// reported an error.
struct ListQuery {
    PulseConnection* connection = nullptr;
    std::vector<PulseDeviceInfo>* out = nullptr;
    bool failed = false;
};

template <typename Info>
void collect(pa_context*, const Info* info, int eol, void* userdata) {
    auto* query = static_cast<ListQuery*>(userdata);
    if (eol < 0) query->failed = true;
    if (eol == 0 && info) {
        PulseDeviceInfo device;
        device.index = info->index;
        if (info->name) device.name = info->name;
        if (info->description) device.description = info->description;
        device.rate = info->sample_spec.rate;
        device.channels = info->sample_spec.channels;
        // Only the first `channels` positions of the map are meaningful, so only those are copied.
        device.channelPositions.assign(info->channel_map.map, info->channel_map.map + info->channel_map.channels);
        query->out->push_back(std::move(device));
    }
    // Wake the waiting caller on the end of the list (or an error).
    if (eol != 0) query->connection->signal();
}

// The query start is a capture-free lambda so it converts to a function pointer. Entries go
// straight into out, so a list that fails part-way can leave some entries there.
int runList(PulseConnection& connection, std::vector<PulseDeviceInfo>& out, pa_operation* (*start)(ListQuery&)) {
    ListQuery query{&connection, &out, false};
    const int error = connection.waitFor(start(query));
    if (error != 0) return error;
    if (query.failed) return connection.errorCode();
    return 0;
}

// The key travels as a void pointer so the start lambda can stay capture-free; it points at data
// that lives until the blocking wait returns.
int runSingle(PulseConnection& connection, PulseDeviceInfo& out, pa_operation* (*start)(ListQuery&, const void*),
              const void* key) {
    std::vector<PulseDeviceInfo> found;
    ListQuery query{&connection, &found, false};
    const int error = connection.waitFor(start(query, key));
    if (error != 0) return error;
    // A query that found nothing may leave the context without an error, which errorCode maps to
    // the generic code; that case is reported as no such device instead.
    if (query.failed || found.empty()) {
        const int code = connection.errorCode();
        return code == PA_ERR_UNKNOWN ? PA_ERR_NOENTITY : code;
    }
    // Only the first entry found is used.
    out = std::move(found.front());
    return 0;
}

struct ServerQuery {
    PulseConnection* connection = nullptr;
    std::string source;
    std::string sink;
};

// A null info leaves both names empty; the waiter is signalled either way.
void serverInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* query = static_cast<ServerQuery*>(userdata);
    if (info && info->default_source_name) query->source = info->default_source_name;
    if (info && info->default_sink_name) query->sink = info->default_sink_name;
    query->connection->signal();
}

}  // namespace

int PulseIntrospection::sources(PulseConnection& connection, std::vector<PulseDeviceInfo>& out) {
    return runList(connection, out, [](ListQuery& q) {
        return pa_context_get_source_info_list(q.connection->context(), &collect<pa_source_info>, &q);
    });
}

int PulseIntrospection::sinks(PulseConnection& connection, std::vector<PulseDeviceInfo>& out) {
    return runList(connection, out, [](ListQuery& q) {
        return pa_context_get_sink_info_list(q.connection->context(), &collect<pa_sink_info>, &q);
    });
}

int PulseIntrospection::source(PulseConnection& connection, const std::string& name, PulseDeviceInfo& out) {
    std::string wanted = name;
    // An empty name means the server's default source, and a server with no default source gives
    // no such device.
    if (wanted.empty()) {
        std::string sink;
        if (const int error = defaultDeviceNames(connection, wanted, sink)) return error;
        if (wanted.empty()) return PA_ERR_NOENTITY;
    }
    return runSingle(
        connection, out,
        [](ListQuery& q, const void* key) {
            return pa_context_get_source_info_by_name(q.connection->context(), static_cast<const char*>(key),
                                                      &collect<pa_source_info>, &q);
        },
        wanted.c_str());
}

int PulseIntrospection::sink(PulseConnection& connection, const std::string& name, PulseDeviceInfo& out) {
    std::string wanted = name;
    // An empty name means the server's default sink, and a server with no default sink gives no
    // such device.
    if (wanted.empty()) {
        std::string source;
        if (const int error = defaultDeviceNames(connection, source, wanted)) return error;
        if (wanted.empty()) return PA_ERR_NOENTITY;
    }
    return runSingle(
        connection, out,
        [](ListQuery& q, const void* key) {
            return pa_context_get_sink_info_by_name(q.connection->context(), static_cast<const char*>(key),
                                                    &collect<pa_sink_info>, &q);
        },
        wanted.c_str());
}

// The key points at the local index, which stays alive through the blocking wait.
int PulseIntrospection::sourceByIndex(PulseConnection& connection, std::uint32_t index, PulseDeviceInfo& out) {
    return runSingle(
        connection, out,
        [](ListQuery& q, const void* key) {
            return pa_context_get_source_info_by_index(q.connection->context(), *static_cast<const std::uint32_t*>(key),
                                                       &collect<pa_source_info>, &q);
        },
        &index);
}

int PulseIntrospection::sinkByIndex(PulseConnection& connection, std::uint32_t index, PulseDeviceInfo& out) {
    return runSingle(
        connection, out,
        [](ListQuery& q, const void* key) {
            return pa_context_get_sink_info_by_index(q.connection->context(), *static_cast<const std::uint32_t*>(key),
                                                     &collect<pa_sink_info>, &q);
        },
        &index);
}

// On error the output names are left untouched.
int PulseIntrospection::defaultDeviceNames(PulseConnection& connection, std::string& source, std::string& sink) {
    ServerQuery query{&connection, {}, {}};
    if (const int error = connection.waitFor(pa_context_get_server_info(connection.context(), &serverInfo, &query)))
        return error;
    source = query.source;
    sink = query.sink;
    return 0;
}

void PulseIntrospection::streamFormat(const PulseDeviceInfo& device, std::uint8_t channels, pa_sample_spec& spec,
                                      pa_channel_map& map) {
    // A channel count of 0 keeps the device's own count.
    spec = pa_sample_spec{PA_SAMPLE_FLOAT32NE, device.rate, channels > 0 ? channels : device.channels};
    pa_channel_map_init(&map);
    // The device's positions are clamped to the library's channel limit.
    map.channels = static_cast<std::uint8_t>(std::min<std::size_t>(device.channelPositions.size(), PA_CHANNELS_MAX));
    for (std::size_t i = 0; i < map.channels; ++i)
        map.map[i] = static_cast<pa_channel_position_t>(device.channelPositions[i]);
    // If the device's map does not fit the chosen channel count (say 2 positions but 1 channel
    // asked for), the library's default map for that count is used.
    if (!pa_channel_map_compatible(&map, &spec))
        pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
}

}  // namespace hushnow
