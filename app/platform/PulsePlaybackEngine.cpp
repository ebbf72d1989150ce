/*
 * Drives PulseAudio playback. start opens a stereo float stream on the chosen or default sink and
 * waits until it is ready; from then on the loop thread's write callback asks render to fill each
 * writable region from the render callback. playRecording opens a second stream for each sound
 * file, copies its samples in whole frames as the server asks for them, and drains that stream at
 * the end; finishRecording then posts the completion to the main thread through relay_. State
 * callbacks turn a failed or terminated stream into at most one failure report and wake whoever
 * waits on the connection. Main-thread changes to stream_, recording_ and render_ take the
 * connection's lock whenever a connection exists.
 */
#include "app/platform/PulsePlaybackEngine.h"

#include "app/platform/AudioFileReader.h"
#include "app/platform/BufferSizeRequests.h"
#include "app/platform/PulseDeviceId.h"
#include "app/platform/PulseIntrospection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace hushnow {
namespace {

// render copies only channels_[0] and channels_[1] into the interleaved output, which matches this
// count of 2.
constexpr int outputChannels = 2;
// The largest piece render pulls from the render callback at once; scratch_ holds this many frames
// for each channel.
constexpr int renderChunkFrames = 4096;
// Used when no size was asked for the sink. tlength is twice this and minreq once: 1024 frames of
// 8-byte stereo floats give a tlength of 16384 bytes and a minreq of 8192 bytes.
constexpr std::uint32_t defaultBufferFrames = 1024;
// The target buffer for a recording's stream. At 48000 Hz stereo this is 4800 frames, which is
// 38400 bytes of tlength.
constexpr double recordingLatencySeconds = 0.1;

// Failed and terminated are the states a stream never leaves.
bool isOver(pa_stream_state_t state) { return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED; }

// The wait predicate for connecting. It is true once the stream is ready or has ended, so a failed
// connect does not sit until the timeout.
bool settled(pa_stream* stream) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_READY || isOver(state);
}

}  // namespace

// Holds one file's playback. Its stream's callbacks get this object as userdata, not the engine,
// so each stream reaches its own samples and position. finished keeps the completion from being
// posted twice.
struct PulsePlaybackEngine::Recording {
    PulsePlaybackEngine* engine = nullptr;
    std::vector<float> samples;  // interleaved
    // Counts samples, not frames, and always stays a multiple of the channel count.
    std::size_t position = 0;    // first sample not yet handed to the server
    pa_stream* stream = nullptr;
    // The pending drain, set once every frame is written. closeRecording cancels it if it is still
    // pending.
    pa_operation* drain = nullptr;
    Completion completion;
    bool finished = false;
};

PulsePlaybackEngine::PulsePlaybackEngine(std::string server) : server_(std::move(server)) {}

// stop closes both streams under the lock before the connection goes. Their callbacks hold
// pointers into this object.
PulsePlaybackEngine::~PulsePlaybackEngine() {
    stop();
    connection_.reset();
}

// Hands PulseConnection::ensure two callbacks: one closes both streams, the other reports a lost
// connection through reportFailure. Any error text ensure returns is passed on to the caller.
std::optional<std::string> PulsePlaybackEngine::connectIfNeeded() {
    return PulseConnection::ensure(
        connection_, "HushNow output", server_,
        [this] {
            closeStream();
            closeRecording();
        },
        [this](const std::string& reason) {
            reportFailure("Lost the connection to the sound server (" + reason + ")");
        });
}

// Records the error for lastError and returns it, so an error path can do both in one return.
std::optional<std::string> PulsePlaybackEngine::failWith(std::string error) {
    lastError_ = error;
    return error;
}

// Asks the server about the chosen sink, or the default one when deviceName_ is empty, and reports
// its rate with the fixed two channels. On failure it returns a default AudioFormat and leaves the
// reason in lastError_.
AudioFormat PulsePlaybackEngine::outputFormat() {
    if (auto error = connectIfNeeded()) {
        lastError_ = *error;
        return {};
    }
    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo sink;
    if (const int error = PulseIntrospection::sink(*connection_, deviceName_, sink)) {
        lastError_ = PulseConnection::errorText(error);
        return {};
    }
    return AudioFormat{static_cast<double>(sink.rate), outputChannels};
}

// Turns a device id into the sink's name, which start and playRecording later connect to. Ids of
// sources, and ids without an index, give PA_ERR_NOENTITY. A stream that is already running keeps
// its device until the next start.
int PulsePlaybackEngine::setOutputDevice(std::uint32_t deviceId) {
    if (deviceId == systemDefaultDevice) {
        // No named device: the stream goes where the server's default is.
        deviceName_.clear();
        return 0;
    }
    const auto index = PulseDeviceId::index(deviceId);
    if (!index || PulseDeviceId::kind(deviceId) != PulseDeviceId::Kind::sink) {
        lastError_ = PulseConnection::errorText(PA_ERR_NOENTITY);
        return PA_ERR_NOENTITY;
    }
    if (auto error = connectIfNeeded()) {
        lastError_ = *error;
        // Any connection failure is returned as PA_ERR_CONNECTIONREFUSED; the real reason stays in
        // lastError_.
        return PA_ERR_CONNECTIONREFUSED;
    }
    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo sink;
    if (const int error = PulseIntrospection::sinkByIndex(*connection_, *index, sink)) {
        lastError_ = PulseConnection::errorText(error);
        return error;
    }
    deviceName_ = sink.name;
    return 0;
}

// Takes the lock when a connection exists, because the loop thread may be calling render_ at that
// moment. Without a connection there is no stream, so nothing else reads render_.
void PulsePlaybackEngine::setRenderCallback(RenderCallback render) {
    if (connection_) {
        PulseConnection::Lock lock(*connection_);
        render_ = std::move(render);
    } else {
        render_ = std::move(render);
    }
}

std::optional<std::string> PulsePlaybackEngine::start() {
    // A second start while running does nothing.
    if (running_.load()) return std::nullopt;
    if (connection_) {
        PulseConnection::Lock lock(*connection_);
        closeStream();  // what a failure left behind
    }
    if (auto error = connectIfNeeded()) return failWith(*error);

    PulseConnection::Lock lock(*connection_);
    PulseDeviceInfo sink;
    if (const int error = PulseIntrospection::sink(*connection_, deviceName_, sink))
        return failWith(PulseConnection::errorText(error));

    // The stream is always stereo float at the sink's own rate, whatever the sink's channel count.
    const pa_sample_spec streamFormat{PA_SAMPLE_FLOAT32NE, sink.rate, outputChannels};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    // render passes this rate to the render callback in every buffer view.
    sampleRate_ = streamFormat.rate;
    // scratch_ is planar: channel c starts at c * 4096, so both channel pointers point into one
    // allocation. It is made here, not on the loop thread.
    scratch_.assign(static_cast<std::size_t>(renderChunkFrames) * outputChannels, 0.0f);
    channels_.resize(outputChannels);
    for (int c = 0; c < outputChannels; ++c)
        channels_[static_cast<std::size_t>(c)] = scratch_.data() + static_cast<std::size_t>(c) * renderChunkFrames;

    // A size asked for this sink's name through BufferSizeRequests takes precedence over the
    // 1024-frame default.
    const std::uint32_t frames = BufferSizeRequests::requested(sink.name).value_or(defaultBufferFrames);
    const auto frameBytes = static_cast<std::uint32_t>(pa_frame_size(&streamFormat));
    pa_buffer_attr attributes{};
    // A value of -1 leaves maxlength, prebuf and fragsize to the server.
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = 2 * frames * frameBytes;
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = frames * frameBytes;
    attributes.fragsize = static_cast<std::uint32_t>(-1);

    stream_ = pa_stream_new(connection_->context(), "HushNow output", &streamFormat, &map);
    // If pa_stream_new fails, stream_ stays null and nothing needs closing.
    if (!stream_) return failWith(PulseConnection::errorText(connection_->errorCode()));
    // The callbacks are set before connecting so that no state change or write request is missed.
    // Both get the engine as userdata.
    pa_stream_set_state_callback(stream_, &PulsePlaybackEngine::onStreamState, this);
    pa_stream_set_write_callback(stream_, &PulsePlaybackEngine::onWritable, this);

    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    // With a named sink, PA_STREAM_DONT_MOVE stops the server from moving the stream elsewhere. If
    // that sink goes away, the stream fails instead, and onStreamState reports it.
    if (!deviceName_.empty()) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    // A null device lets the server pick its default sink.
    const char* device = deviceName_.empty() ? nullptr : deviceName_.c_str();
    if (pa_stream_connect_playback(stream_, device, &attributes, flags, nullptr, nullptr) < 0) {
        const int error = connection_->errorCode();
        closeStream();
        return failWith(PulseConnection::errorText(error));
    }
    // Blocks until the stream is ready, failed or terminated, or until the wait itself reports an
    // error.
    const int error = connection_->wait([this] { return settled(stream_); });
    if (error != 0 || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        // A stream that ended without a wait error takes its reason from the context's error code.
        const int code = error != 0 ? error : connection_->errorCode();
        closeStream();
        return failWith(PulseConnection::errorText(code));
    }
    // Cleared only after a successful start, so reportFailure can report again for this new
    // stream.
    failureReported_ = false;
    running_.store(true);
    lastError_.reset();
    return std::nullopt;
}

// The callbacks are cleared before disconnecting, so the disconnect's own state change never
// reaches onStreamState and is never reported as a failure.
void PulsePlaybackEngine::closeStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

// running_ goes false first, so reportFailure ignores anything the closing streams trigger. A
// connection that is no longer ready is released rather than kept.
void PulsePlaybackEngine::stop() {
    running_.store(false);
    if (!connection_) return;
    {
        PulseConnection::Lock lock(*connection_);
        closeStream();
        closeRecording();
    }
    if (!connection_->isReady()) connection_.reset();
}

bool PulsePlaybackEngine::isRunning() const { return running_.load(); }

// The whole file is decoded on the calling thread before connecting. Any recording already playing
// is closed first, and its completion is still posted.
std::optional<std::string> PulsePlaybackEngine::playRecording(const std::string& path, Completion completion) {
    AudioFormat format;
    std::vector<float> samples;
    if (auto error = AudioFileReader::readAll(path, format, samples)) return failWith(*error);
    if (auto error = connectIfNeeded()) return failWith(*error);

    PulseConnection::Lock lock(*connection_);
    closeRecording();

    // Taking the min with 255 keeps the cast to uint8_t from wrapping. Counts above
    // PA_CHANNELS_MAX, such as 300, are still refused by the check that follows.
    const pa_sample_spec streamFormat{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(format.sampleRate),
                                      static_cast<std::uint8_t>(std::min(format.channelCount, 255))};
    pa_channel_map map;
    // Refused with PA_ERR_NOTSUPPORTED when the sample spec rejects the rate or channel count, or
    // when there is no default map for that many channels.
    if (!pa_sample_spec_valid(&streamFormat) || format.channelCount > static_cast<int>(PA_CHANNELS_MAX) ||
        !pa_channel_map_init_extend(&map, streamFormat.channels, PA_CHANNEL_MAP_DEFAULT))
        return failWith("cannot play " + path + ": " + PulseConnection::errorText(PA_ERR_NOTSUPPORTED));

    // Built before the stream exists so the callbacks can be given its address. It moves into
    // recording_ only after the connect attempt.
    auto recording = std::make_unique<Recording>();
    recording->engine = this;
    recording->samples = std::move(samples);
    recording->completion = std::move(completion);
    recording->stream = pa_stream_new(connection_->context(), "HushNow recording", &streamFormat, &map);
    if (!recording->stream) return failWith(PulseConnection::errorText(connection_->errorCode()));
    pa_stream_set_state_callback(recording->stream, &PulsePlaybackEngine::onRecordingState, recording.get());
    pa_stream_set_write_callback(recording->stream, &PulsePlaybackEngine::onRecordingWritable, recording.get());

    // A short buffer, so that the device does not run seconds ahead and the
    // completion comes when the sound has been heard, not long after.
    const auto frameBytes = static_cast<std::uint32_t>(pa_frame_size(&streamFormat));
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(recordingLatencySeconds * streamFormat.rate) * frameBytes;
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    // A minreq of -1 leaves the request size to the server, unlike the output stream's fixed
    // minreq.
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (!deviceName_.empty()) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    const char* device = deviceName_.empty() ? nullptr : deviceName_.c_str();
    // A connect error and a wait error end up in the same error variable.
    int error = 0;
    if (pa_stream_connect_playback(recording->stream, device, &attributes, flags, nullptr, nullptr) < 0)
        error = connection_->errorCode();
    else
        error = connection_->wait([&] { return settled(recording->stream); });
    // A stream that settled in a failed or terminated state takes the context's error code.
    if (error == 0 && pa_stream_get_state(recording->stream) != PA_STREAM_READY) error = connection_->errorCode();
    // Stored before the error check, so closeRecording tears the stream down the same way on every
    // path.
    recording_ = std::move(recording);
    if (error != 0) {
        // Refused: the caller hears of it here, not through the completion.
        recording_->finished = true;
        closeRecording();
        return failWith(PulseConnection::errorText(error));
    }
    lastError_.reset();
    return std::nullopt;
}

// Stops the current recording at once. Its completion is still posted, just as for a natural end.
void PulsePlaybackEngine::stopRecording() {
    if (!connection_) return;
    PulseConnection::Lock lock(*connection_);
    closeRecording();
}

// The order matters. First a pending drain is cancelled, so onRecordingDrained never runs on a
// freed Recording. Then the callbacks are cleared and the stream is dropped. Then the completion
// is posted if it was not already. Only after all that is the Recording freed.
void PulsePlaybackEngine::closeRecording() {
    if (!recording_) return;
    Recording& recording = *recording_;
    if (recording.drain) {
        pa_operation_cancel(recording.drain);
        pa_operation_unref(recording.drain);
        recording.drain = nullptr;
    }
    if (recording.stream) {
        pa_stream_set_state_callback(recording.stream, nullptr, nullptr);
        pa_stream_set_write_callback(recording.stream, nullptr, nullptr);
        pa_stream_disconnect(recording.stream);
        pa_stream_unref(recording.stream);
        recording.stream = nullptr;
    }
    finishRecording(recording);
    recording_.reset();
}

// Posts the completion at most once. The completion is moved into the task, so it outlives the
// Recording. The task compares addresses: a recording that ended on its own is closed on the main
// thread, while one that was already closed or replaced is left alone.
void PulsePlaybackEngine::finishRecording(Recording& recording) {
    if (recording.finished) return;
    recording.finished = true;
    Recording* which = &recording;
    relay_.post([this, which, completion = std::move(recording.completion)] {
        // Tidy up a recording that ended by itself, unless another has
        // replaced it since.
        if (recording_.get() == which && connection_) {
            PulseConnection::Lock lock(*connection_);
            closeRecording();
        }
        if (completion) completion();
    });
}

std::optional<std::string> PulsePlaybackEngine::lastError() const { return lastError_; }

void PulsePlaybackEngine::setFailureHandler(QObject* owner, FailureHandler handler) {
    relay_.setOwner(owner, std::move(handler));
}

// Runs on the loop thread for every state change of the output stream. An ending is reported as a
// lost connection when the context itself failed, and as a lost device otherwise. In every case
// signal wakes the wait in start.
void PulsePlaybackEngine::onStreamState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulsePlaybackEngine*>(userdata);
    if (isOver(pa_stream_get_state(stream))) {
        pa_context* context = pa_stream_get_context(stream);
        const pa_context_state_t contextState = pa_context_get_state(context);
        const std::string text = PulseConnection::errorText(pa_context_errno(context));
        if (contextState == PA_CONTEXT_FAILED || contextState == PA_CONTEXT_TERMINATED)
            self->reportFailure("Lost the connection to the sound server (" + text + ")");
        else
            self->reportFailure("The output device went away (" + text + ")");
    }
    self->connection_->signal();
}

// Fills as many whole 8-byte stereo frames as the server asks for, using as many begin_write
// pieces as it takes, because the server may give back less room than was asked. For example, 8192
// bytes is 1024 frames. Fewer than 8 leftover bytes are left unwritten.
void PulsePlaybackEngine::onWritable(pa_stream* stream, std::size_t bytes, void* userdata) {
    auto* self = static_cast<PulsePlaybackEngine*>(userdata);
    constexpr std::size_t frameBytes = sizeof(float) * outputChannels;
    while (bytes >= frameBytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        // On a begin_write error the request is dropped until the next callback.
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return;
        const std::size_t frames = size / frameBytes;
        // With less than one frame of room, the claimed buffer is handed back unused.
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        self->render(static_cast<float*>(data), static_cast<int>(frames));
        pa_stream_write(stream, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= frames * frameBytes;
    }
}

// Splits the request into pieces of at most 4096 frames; 5000 frames become 4096 and then 904.
// Each piece starts zeroed, so a missing render callback yields silence. The piece is then
// interleaved as left, right pairs.
void PulsePlaybackEngine::render(float* interleaved, int frames) {
    int offset = 0;
    while (offset < frames) {
        const int count = std::min(renderChunkFrames, frames - offset);
        for (float* channel : channels_) std::fill(channel, channel + count, 0.0f);
        if (render_) render_(AudioBufferView{channels_.data(), outputChannels, count, sampleRate_});
        float* out = interleaved + static_cast<std::ptrdiff_t>(offset) * outputChannels;
        const float* left = channels_[0];
        const float* right = channels_[1];
        for (int i = 0; i < count; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
        offset += count;
    }
}

void PulsePlaybackEngine::onRecordingState(pa_stream* stream, void* userdata) {
    auto* recording = static_cast<Recording*>(userdata);
    // A recording cut off by the server counts as stopped.
    if (isOver(pa_stream_get_state(stream))) recording->engine->finishRecording(*recording);
    // Wakes the wait in playRecording.
    recording->engine->connection_->signal();
}

// Writes from position toward the end of the samples, never past it, since size is capped at the
// frames left. With 2 channels and 10000 samples, totalFrames is 5000; a 16000-byte request writes
// 2000 frames, and position rises by 4000 samples.
void PulsePlaybackEngine::onRecordingWritable(pa_stream* stream, std::size_t bytes, void* userdata) {
    auto* recording = static_cast<Recording*>(userdata);
    // The server takes whole frames only.
    const std::size_t frameBytes = pa_frame_size(pa_stream_get_sample_spec(stream));
    // The frame size comes from the stream's spec, whose channel count playRecording took from the
    // file.
    const std::size_t channels = frameBytes / sizeof(float);
    const std::size_t totalFrames = recording->samples.size() / channels;
    std::size_t frame = recording->position / channels;
    while (bytes >= frameBytes && frame < totalFrames) {
        void* data = nullptr;
        std::size_t size = std::min(bytes, (totalFrames - frame) * frameBytes);
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return;
        const std::size_t frames = size / frameBytes;
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        std::memcpy(data, recording->samples.data() + frame * channels, frames * frameBytes);
        pa_stream_write(stream, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        frame += frames;
        bytes -= frames * frameBytes;
    }
    recording->position = frame * channels;
    // Only one drain is ever started: later write callbacks see drain or finished already set.
    if (frame >= totalFrames && !recording->drain && !recording->finished)
        recording->drain = pa_stream_drain(stream, &PulsePlaybackEngine::onRecordingDrained, recording);
}

// Runs whether or not the drain succeeded. drain is released and cleared here so closeRecording
// does not cancel it.
void PulsePlaybackEngine::onRecordingDrained(pa_stream*, int, void* userdata) {
    auto* recording = static_cast<Recording*>(userdata);
    if (recording->drain) {
        pa_operation_unref(recording->drain);
        recording->drain = nullptr;
    }
    recording->engine->finishRecording(*recording);
}

// The exchange lets only the first report after a start through, since later ones find running_
// already false. failureReported_ is a second guard, reset only by a successful start.
void PulsePlaybackEngine::reportFailure(const std::string& reason) {
    if (!running_.exchange(false) || failureReported_) return;
    failureReported_ = true;
    relay_.postFailure(reason);
}

}  // namespace hushnow
