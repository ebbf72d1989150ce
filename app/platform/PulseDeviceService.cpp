/*
 * Implements the device service on a PulseAudio connection that is made on first use and remade
 * once it is no longer ready. Each query takes the loop lock, runs PulseIntrospection calls, maps
 * server indices to PulseDeviceId values and records the outcome in lastError_: cleared on
 * success, set to the library's text on failure, so lastError() describes the latest call.
 * setBufferFrameSize checks the id and size, looks the device up, remembers the request and then
 * opens a temporary stream on the device to learn what the server actually grants.
 */
#include "app/platform/PulseDeviceService.h"

#include "app/platform/BufferSizeRequests.h"
#include "app/platform/PulseDeviceId.h"
#include "app/platform/PulseIntrospection.h"

#include <pulse/pulseaudio.h>

#include <utility>

namespace hushnow {
namespace {

// Empty library strings become absent fields, so a record never carries "" as a uid or name.
std::optional<std::string> present(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// Runs on the loop thread; the userdata is the connection, whose signal wakes the wait() in
// probeGrantedFrames.
void streamStateChanged(pa_stream*, void* connection) { static_cast<PulseConnection*>(connection)->signal(); }

// Opens a stream on the device asking for `frames` per fragment (record) or
// per request (playback), and reads back what the server settled on.
std::optional<std::uint32_t> probeGrantedFrames(PulseConnection& connection, const PulseDeviceInfo& device,
                                                PulseDeviceId::Kind kind, std::uint32_t frames, int& error) {
    // Passing 0 channels keeps the device's own channel count, at its rate, as 32-bit float
    // samples.
    pa_sample_spec streamFormat{};
    pa_channel_map map{};
    PulseIntrospection::streamFormat(device, 0, streamFormat, map);
    // One frame holds every channel: for example 2 channels of 4-byte floats make 8 bytes.
    const auto frameBytes = static_cast<std::uint32_t>(pa_frame_size(&streamFormat));

    pa_stream* stream = pa_stream_new(connection.context(), "HushNow buffer size", &streamFormat, &map);
    if (!stream) {
        error = connection.errorCode();
        return std::nullopt;
    }
    pa_stream_set_state_callback(stream, &streamStateChanged, &connection);

    pa_buffer_attr attributes{};
    // The value -1 leaves a field to the server; only the field being probed is set.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    // ADJUST_LATENCY lets the server size buffers to the request, DONT_MOVE keeps the stream on
    // this device, and START_CORKED keeps audio from flowing during the probe.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_START_CORKED);
    int connected = 0;
    if (kind == PulseDeviceId::Kind::source) {
        attributes.tlength = attributes.minreq = static_cast<std::uint32_t>(-1);
        // Record streams are probed through fragsize: 256 frames of 8 bytes ask for 2048 bytes.
        attributes.fragsize = frames * frameBytes;
        connected = pa_stream_connect_record(stream, device.name.c_str(), &attributes, flags);
    } else {
        attributes.minreq = frames * frameBytes;
        // Playback is probed through minreq, with the target length twice that: 256 frames of 8
        // bytes give minreq 2048 and tlength 4096.
        attributes.tlength = 2 * frames * frameBytes;
        attributes.fragsize = static_cast<std::uint32_t>(-1);
        connected = pa_stream_connect_playback(stream, device.name.c_str(), &attributes, flags, nullptr, nullptr);
    }

    std::optional<std::uint32_t> granted;
    if (connected < 0) {
        error = connection.errorCode();
    } else {
        // Waits until the stream is ready or has failed; a failure still ends the wait with 0, so
        // the state is checked again below.
        error = connection.wait([stream] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
        });
        if (error == 0 && pa_stream_get_state(stream) != PA_STREAM_READY) error = connection.errorCode();
        if (error == 0) {
            const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream);
            if (got) {
                // The grant is turned back into frames, rounding down: 2048 granted bytes at 8
                // bytes per frame give 256 frames.
                const std::uint32_t bytes = kind == PulseDeviceId::Kind::source ? got->fragsize : got->minreq;
                granted = bytes / frameBytes;
            } else {
                error = connection.errorCode();
            }
        }
    }
    // Every path after the stream was created ends here, so the probe stream never outlives the
    // call; the callback is detached before disconnecting so teardown does not signal through it.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    return granted;
}

}  // namespace

PulseDeviceService::PulseDeviceService(std::string server) : server_(std::move(server)) {}

PulseDeviceService::~PulseDeviceService() = default;

// A failed or lost connection is replaced by a fresh one. If connecting fails, connection_ is left
// empty and lastError_ holds the reason, so the next call tries again.
bool PulseDeviceService::connectIfNeeded() {
    if (connection_ && connection_->isReady()) return true;
    connection_ = std::make_unique<PulseConnection>("HushNow devices", server_);
    if (auto error = connection_->connect()) {
        lastError_ = *error;
        connection_.reset();
        return false;
    }
    return true;
}

void PulseDeviceService::fail(int code) { lastError_ = PulseConnection::errorText(code); }

// A failure in either query returns an empty list, discarding any sources already gathered.
// Sources come before sinks, and ids keep the kinds apart: source index 0 becomes 1, sink index 0
// becomes 0x80000001.
std::vector<AudioDeviceRecord> PulseDeviceService::devices() {
    std::vector<AudioDeviceRecord> records;
    if (!connectIfNeeded()) return records;
    PulseConnection::Lock lock(*connection_);
    std::vector<PulseDeviceInfo> sources;
    std::vector<PulseDeviceInfo> sinks;
    if (const int error = PulseIntrospection::sources(*connection_, sources)) {
        fail(error);
        return records;
    }
    if (const int error = PulseIntrospection::sinks(*connection_, sinks)) {
        fail(error);
        return records;
    }
    for (const PulseDeviceInfo& source : sources) {
        AudioDeviceRecord record;
        record.id = PulseDeviceId::forSource(source.index);
        record.uid = present(source.name);
        record.name = present(source.description);
        record.inputChannels = source.channels;
        records.push_back(std::move(record));
    }
    for (const PulseDeviceInfo& sink : sinks) {
        AudioDeviceRecord record;
        record.id = PulseDeviceId::forSink(sink.index);
        record.uid = present(sink.name);
        record.name = present(sink.description);
        record.outputChannels = sink.channels;
        records.push_back(std::move(record));
    }
    lastError_.reset();
    return records;
}

// The empty name asks for the server's default source.
std::optional<std::uint32_t> PulseDeviceService::defaultInputDevice() {
    if (!connectIfNeeded()) return std::nullopt;
    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo source;
    if (const int error = PulseIntrospection::source(*connection_, {}, source)) {
        fail(error);
        return std::nullopt;
    }
    lastError_.reset();
    return PulseDeviceId::forSource(source.index);
}

// The empty name asks for the server's default sink.
std::optional<std::uint32_t> PulseDeviceService::defaultOutputDevice() {
    if (!connectIfNeeded()) return std::nullopt;
    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo sink;
    if (const int error = PulseIntrospection::sink(*connection_, {}, sink)) {
        fail(error);
        return std::nullopt;
    }
    lastError_.reset();
    return PulseDeviceId::forSink(sink.index);
}

std::optional<std::uint32_t> PulseDeviceService::setBufferFrameSize(std::uint32_t frames, std::uint32_t deviceId) {
    // More than a few seconds is no buffer size anyone means, and would
    // overflow the byte counts the server takes.
    constexpr std::uint32_t largestFrames = 1u << 18;
    const auto index = PulseDeviceId::index(deviceId);
    // The id and size are checked before any connection is made. An id with no index (0, or only
    // the sink bit) reports no such device; a real id with 0 frames or more than 262,144 reports
    // an invalid argument.
    if (!index || frames == 0 || frames > largestFrames) {
        fail(index ? PA_ERR_INVALID : PA_ERR_NOENTITY);
        return std::nullopt;
    }
    if (!connectIfNeeded()) return std::nullopt;
    PulseConnection::Lock lock(*connection_);
    const PulseDeviceId::Kind kind = PulseDeviceId::kind(deviceId);
    PulseDeviceInfo device;
    // The top bit of the id chooses between the source and sink lookup.
    const int found = kind == PulseDeviceId::Kind::source
                          ? PulseIntrospection::sourceByIndex(*connection_, *index, device)
                          : PulseIntrospection::sinkByIndex(*connection_, *index, device);
    if (found != 0) {
        fail(found);
        return std::nullopt;
    }
    // The request is remembered before probing, so it stays recorded even if the probe fails.
    BufferSizeRequests::remember(device.name, frames);
    int error = 0;
    auto granted = probeGrantedFrames(*connection_, device, kind, frames, error);
    // The granted size may differ from the one asked for; callers get what the server settled on.
    if (!granted)
        fail(error);
    else
        lastError_.reset();
    return granted;
}

// Holds the text of the latest failure, or nothing when the last call succeeded.
std::optional<std::string> PulseDeviceService::lastError() const { return lastError_; }

}  // namespace hushnow
