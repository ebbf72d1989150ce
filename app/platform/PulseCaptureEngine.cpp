/*
 * Runs capture over a PulseAudio connection that is made when first needed. The main thread looks
 * up the source by name and, in start(), opens a record stream matching the source's format and
 * waits until it is ready. From then on the stream's callbacks run on the loop thread: onReadable
 * peeks each fragment, and deliver() deinterleaves it into buffers of the tap's size, calling the
 * tap each time one is full. When the stream fails, one report per start is posted to the main
 * thread through the relay.
 */
#include "app/platform/PulseCaptureEngine.h"

#include "app/platform/BufferSizeRequests.h"
#include "app/platform/PulseDeviceId.h"
#include "app/platform/PulseIntrospection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <utility>

namespace hushnow {
namespace {

constexpr int defaultTapFrames = 512;

// Picks the wording by cause, checked in order: a lost connection, then a source that was killed
// or no longer exists, then a generic stop; the server's own text goes in parentheses.
std::string failureReason(int code, bool connectionLost) {
    const std::string text = PulseConnection::errorText(code);
    if (connectionLost) return "Lost the connection to the sound server (" + text + ")";
    if (code == PA_ERR_KILLED || code == PA_ERR_NOENTITY) return "The input device went away (" + text + ")";
    return "Recording stopped (" + text + ")";
}

}  // namespace

PulseCaptureEngine::PulseCaptureEngine(std::string server) : server_(std::move(server)) {}

PulseCaptureEngine::~PulseCaptureEngine() {
    stop();
    // stop() keeps a connection that is still ready, so it is released here, after the stream is
    // closed.
    connection_.reset();
}

std::optional<std::string> PulseCaptureEngine::connectIfNeeded() {
    // Hands ensure two handlers: one marks capture stopped and closes the stream, the other
    // reports the reason as a failure that lost the server.
    return PulseConnection::ensure(
        connection_, "HushNow capture", server_,
        [this] {
            running_.store(false);
            closeStream();
        },
        [this](const std::string& reason) {
            reportFailure("Lost the connection to the sound server (" + reason + ")", true);
        });
}

std::optional<std::string> PulseCaptureEngine::failWith(std::string error, bool unreachable) {
    lastError_ = error;
    unreachableServer_ = unreachable;
    return error;
}

template <typename Change>
void PulseCaptureEngine::changeStreamState(Change&& change) {
    // With a connection, the change runs under its lock so the loop thread never sees tap_ or the
    // buffers half-changed; without one, no stream exists to race with.
    if (connection_) {
        PulseConnection::Lock lock(*connection_);
        change();
    } else {
        change();
    }
}

AudioFormat PulseCaptureEngine::inputFormat() {
    // While running, the format the buffers arrive in, without asking.
    if (running_.load()) return AudioFormat{sampleRate_, channelCount_};
    if (auto error = connectIfNeeded()) {
        lastError_ = *error;
        unreachableServer_ = true;
        return {};
    }
    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo source;
    if (const int error = PulseIntrospection::source(*connection_, deviceName_, source)) {
        lastError_ = PulseConnection::errorText(error);
        unreachableServer_ = false;
        return {};
    }
    return AudioFormat{static_cast<double>(source.rate), source.channels};
}

int PulseCaptureEngine::setInputDevice(std::uint32_t deviceId) {
    const auto index = PulseDeviceId::index(deviceId);
    // Rejects an id that carries no index or names something other than a source, before any
    // connection is tried.
    if (!index || PulseDeviceId::kind(deviceId) != PulseDeviceId::Kind::source) {
        lastError_ = PulseConnection::errorText(PA_ERR_NOENTITY);
        unreachableServer_ = false;
        return PA_ERR_NOENTITY;
    }
    if (auto error = connectIfNeeded()) {
        lastError_ = *error;
        unreachableServer_ = true;
        return PA_ERR_CONNECTIONREFUSED;
    }
    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo source;
    if (const int error = PulseIntrospection::sourceByIndex(*connection_, *index, source)) {
        lastError_ = PulseConnection::errorText(error);
        unreachableServer_ = false;
        return error;
    }
    // Only the name is kept, and start() connects to it; a stream already running stays on its
    // source until the next start.
    deviceName_ = source.name;
    return 0;
}

void PulseCaptureEngine::installTap(int bufferFrames, Tap tap) {
    changeStreamState([&] {
        tap_ = std::move(tap);
        // A size of zero or less falls back to 512 frames; buffers are remade here only when the
        // size changed and a stream exists, otherwise start() makes them.
        const int frames = bufferFrames > 0 ? bufferFrames : defaultTapFrames;
        if (frames != tapFrames_) {
            tapFrames_ = frames;
            if (stream_) makeBuffers();
        }
    });
}

void PulseCaptureEngine::removeTap() {
    changeStreamState([&] { tap_ = nullptr; });
}

void PulseCaptureEngine::prepare() {
    if (auto error = connectIfNeeded()) {
        lastError_ = *error;
        unreachableServer_ = true;
    }
}

void PulseCaptureEngine::makeBuffers() {
    bufferFrames_ = tapFrames_;
    samples_.assign(static_cast<std::size_t>(bufferFrames_) * static_cast<std::size_t>(channelCount_), 0.0f);
    channels_.resize(static_cast<std::size_t>(channelCount_));
    for (int c = 0; c < channelCount_; ++c)
        channels_[static_cast<std::size_t>(c)] = samples_.data() + static_cast<std::size_t>(c) * bufferFrames_;
    filled_ = 0;
}

std::optional<std::string> PulseCaptureEngine::start() {
    if (running_.load()) return std::nullopt;
    stop();  // clears what a failure left behind
    if (auto error = connectIfNeeded()) return failWith(*error, true);

    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo source;
    if (const int error = PulseIntrospection::source(*connection_, deviceName_, source))
        return failWith(PulseConnection::errorText(error));

    pa_sample_spec streamFormat{};
    pa_channel_map map{};
    // The channel count and rate read back from the filled spec size the buffers and label every
    // buffer handed to the tap.
    PulseIntrospection::streamFormat(source, 0, streamFormat, map);
    channelCount_ = streamFormat.channels;
    sampleRate_ = streamFormat.rate;
    makeBuffers();

    const std::uint32_t fragmentFrames =
        BufferSizeRequests::requested(source.name).value_or(static_cast<std::uint32_t>(bufferFrames_));
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // A size requested for this device wins, else one tap buffer; e.g. 512 frames of a 2-channel
    // float stream is 512 × 8 = 4096 bytes of fragsize.
    attributes.fragsize = fragmentFrames * static_cast<std::uint32_t>(pa_frame_size(&streamFormat));

    stream_ = pa_stream_new(connection_->context(), "HushNow input", &streamFormat, &map);
    if (!stream_) return failWith(PulseConnection::errorText(connection_->errorCode()));
    pa_stream_set_state_callback(stream_, &PulseCaptureEngine::onStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseCaptureEngine::onReadable, this);

    // ADJUST_LATENCY lets the server size its buffering from fragsize; DONT_MOVE, set only for a
    // chosen device, keeps the stream on it so losing it ends capture.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (!deviceName_.empty()) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    const char* device = deviceName_.empty() ? nullptr : deviceName_.c_str();
    if (pa_stream_connect_record(stream_, device, &attributes, flags) < 0) {
        const int error = connection_->errorCode();
        closeStream();
        return failWith(PulseConnection::errorText(error));
    }
    // Blocks until the stream is ready, failed or terminated; onStreamState signals the connection
    // on every state change, which wakes this wait to check again.
    const int error = connection_->wait([this] {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
    });
    if (error != 0 || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        const int code = error != 0 ? error : connection_->errorCode();
        closeStream();
        return failWith(PulseConnection::errorText(code));
    }
    failureReported_ = false;
    running_.store(true);
    lastError_.reset();
    unreachableServer_ = false;
    return std::nullopt;
}

void PulseCaptureEngine::closeStream() {
    if (!stream_) return;
    // The callbacks are detached before disconnecting, so none reaches this object from a stream
    // being torn down.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    filled_ = 0;
}

void PulseCaptureEngine::stop() {
    running_.store(false);
    if (!connection_) return;
    {
        PulseConnection::Lock lock(*connection_);
        closeStream();
    }
    // A connection that is no longer ready is dropped, so the next connectIfNeeded starts from
    // none.
    if (!connection_->isReady()) connection_.reset();
}

bool PulseCaptureEngine::isRunning() const { return running_.load(); }

std::optional<std::string> PulseCaptureEngine::lastError() const { return lastError_; }

void PulseCaptureEngine::setFailureHandler(QObject* owner, FailureHandler handler) {
    relay_.setOwner(owner, std::move(handler));
}

void PulseCaptureEngine::onStreamState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseCaptureEngine*>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // Only ending states report; the context's own state tells a lost connection apart from a
    // stream that failed alone.
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        pa_context* context = pa_stream_get_context(stream);
        const pa_context_state_t contextState = pa_context_get_state(context);
        const bool lost = contextState == PA_CONTEXT_FAILED || contextState == PA_CONTEXT_TERMINATED;
        self->reportFailure(failureReason(pa_context_errno(context), lost), lost);
    }
    self->connection_->signal();
}

void PulseCaptureEngine::onReadable(pa_stream* stream, std::size_t, void* userdata) {
    auto* self = static_cast<PulseCaptureEngine*>(userdata);
    // Bytes per frame of the float stream: 2 channels give 8, so a 4096-byte fragment is 512
    // frames.
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(self->channelCount_);
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Stops when peek fails or nothing is queued; each peeked fragment is dropped before the
        // next peek.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        // No data but a length is a hole the server could not fill: skip it.
        if (data) self->deliver(static_cast<const float*>(data), static_cast<int>(bytes / frameBytes));
        pa_stream_drop(stream);
    }
}

void PulseCaptureEngine::deliver(const float* interleaved, int frames) {
    const int channels = channelCount_;
    int offset = 0;
    while (offset < frames) {
        // Copies what fits in the current buffer; e.g. with 512-frame buffers, 300 filled and 400
        // arriving, 212 go now, the tap fires, and 188 start the next buffer.
        const int take = std::min(bufferFrames_ - filled_, frames - offset);
        const float* in = interleaved + static_cast<std::ptrdiff_t>(offset) * channels;
        for (int c = 0; c < channels; ++c) {
            float* out = channels_[static_cast<std::size_t>(c)] + filled_;
            for (int i = 0; i < take; ++i) out[i] = in[static_cast<std::ptrdiff_t>(i) * channels + c];
        }
        filled_ += take;
        offset += take;
        if (filled_ == bufferFrames_) {
            filled_ = 0;
            // The tap gets the same buffers each time, to be overwritten by later frames; without
            // a tap, full buffers are simply discarded.
            if (tap_) tap_(AudioBufferView{channels_.data(), channels, bufferFrames_, sampleRate_});
        }
    }
}

void PulseCaptureEngine::reportFailure(const std::string& reason, bool lostServer) {
    // Only a running engine reports, and only once per start; a failure
    // during start() comes back as start()'s error instead.
    if (!running_.exchange(false) || failureReported_) return;
    // exchange has already cleared running_, so isRunning() is false before the posted report
    // runs.
    failureReported_ = true;
    failureLostServer_.store(lostServer);
    relay_.postFailure(reason);
}

}  // namespace hushnow
