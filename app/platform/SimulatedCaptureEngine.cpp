/*
 * Simulates a capture device by reading a SimulatedInput on a thread of its own and handing planar
 * buffers to the installed tap. start opens the input, sizes the buffers from the options or the
 * tap's frame count, and launches run. run fills each buffer, rewinding the input when looping is
 * asked, de-interleaves it, and calls the tap under tapMutex_. With real-time pacing it then waits
 * until the next buffer is due. stop and waitUntilFinished meet run through stateMutex_ and
 * stateChanged_.
 */
#include "app/platform/SimulatedCaptureEngine.h"

#include <utility>

namespace hushnow {

SimulatedCaptureEngine::SimulatedCaptureEngine(SimulatedInput input, SimulatedCaptureOptions options)
    : input_(std::move(input)), options_(options) {}

SimulatedCaptureEngine::~SimulatedCaptureEngine() { stop(); }

// Opens the input only to read its format; that source is dropped on return.
AudioFormat SimulatedCaptureEngine::inputFormat() {
    std::string error;
    auto source = input_.open(error);
    if (!source) {
        lastError_ = error;
        return {};
    }
    return source->format();
}

int SimulatedCaptureEngine::setInputDevice(std::uint32_t) { return 0; }

// A count of zero or less falls back to 512 frames. The count is read at the next start, unless
// the options set bufferFrames.
void SimulatedCaptureEngine::installTap(int bufferFrames, Tap tap) {
    std::lock_guard lock(tapMutex_);
    tap_ = std::move(tap);
    tapFrames_ = bufferFrames > 0 ? bufferFrames : 512;
}

void SimulatedCaptureEngine::removeTap() {
    std::lock_guard lock(tapMutex_);
    tap_ = nullptr;
}

void SimulatedCaptureEngine::prepare() {}

std::optional<std::string> SimulatedCaptureEngine::start() {
    if (running_.load()) return std::nullopt;
    // Here running_ is false, so stop only joins a thread that ended on its own and releases its
    // source.
    stop();  // collects the thread of an input that ran out

    std::string error;
    source_ = input_.open(error);
    if (!source_) {
        lastError_ = error;
        return error;
    }
    format_ = source_->format();
    {
        std::lock_guard lock(tapMutex_);
        // Read under tapMutex_ because installTap may change it from another thread.
        bufferFrames_ = options_.bufferFrames > 0 ? options_.bufferFrames : tapFrames_;
    }
    const auto channels = static_cast<std::size_t>(format_.channelCount);
    const auto frames = static_cast<std::size_t>(bufferFrames_);
    interleaved_.assign(frames * channels, 0.0f);
    samples_.assign(frames * channels, 0.0f);
    channels_.resize(channels);
    // samples_ is planar: channel c's frames start at c * frames.
    for (std::size_t c = 0; c < channels; ++c) channels_[c] = samples_.data() + c * frames;

    {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = false;
        finished_ = false;
    }
    framesDelivered_.store(0);
    running_.store(true);
    lastError_.reset();
    // Everything run reads is set up before the thread starts.
    thread_ = std::thread([this] { run(); });
    return std::nullopt;
}

// The flag is set under the mutex before notifying, so a run waiting in wait_until cannot miss it.
// When no thread exists, joinable is false and only the state is reset.
void SimulatedCaptureEngine::stop() {
    {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = true;
    }
    stateChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
    running_.store(false);
    source_.reset();
}

bool SimulatedCaptureEngine::isRunning() const { return running_.load(); }

std::optional<std::string> SimulatedCaptureEngine::lastError() const { return lastError_; }

void SimulatedCaptureEngine::setFailureHandler(QObject* owner, FailureHandler handler) {
    relay_.setOwner(owner, std::move(handler));
}

// True once run has ended; false if the timeout passes first.
bool SimulatedCaptureEngine::waitUntilFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(stateMutex_);
    return stateChanged_.wait_for(lock, timeout, [this] { return finished_; });
}

// Reads until frames frames are in, rewinding at the end when looping. rewoundEmpty ends the loop
// when a read right after a rewind gets nothing, so an empty input stops instead of spinning.
// Fewer than frames come back only when the input ran out.
int SimulatedCaptureEngine::fill(int frames) {
    const int channels = format_.channelCount;
    int filled = 0;
    bool rewoundEmpty = false;
    while (filled < frames) {
        const int got =
            source_->read(interleaved_.data() + static_cast<std::ptrdiff_t>(filled) * channels, frames - filled);
        filled += got;
        if (got > 0) rewoundEmpty = false;
        if (filled == frames) break;
        // At the end: go round again, unless asked not to or the input
        // holds nothing at all.
        if (!options_.loop || rewoundEmpty || !source_->rewind()) break;
        rewoundEmpty = true;
    }
    return filled;
}

void SimulatedCaptureEngine::run() {
    using Clock = std::chrono::steady_clock;
    const double rate = format_.sampleRate;
    const int channels = format_.channelCount;
    Clock::time_point due = Clock::now();
    for (;;) {
        const int frames = fill(bufferFrames_);
        if (frames == 0) break;
        for (int c = 0; c < channels; ++c) {
            float* out = channels_[static_cast<std::size_t>(c)];
            for (int i = 0; i < frames; ++i) out[i] = interleaved_[static_cast<std::size_t>(i * channels + c)];
        }
        {
            std::lock_guard lock(tapMutex_);
            if (tap_) tap_(AudioBufferView{channels_.data(), channels, frames, rate});
        }
        framesDelivered_.fetch_add(frames);
        if (frames < bufferFrames_) break;  // the input ran out

        std::unique_lock lock(stateMutex_);
        if (options_.pacing == SimulatedPacing::realTime) {
            // due moves on by each buffer's length from the first time point, not from now, so
            // time spent in the tap does not add up. For example, 512 frames at 48000 Hz add about
            // 10.7 ms.
            due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / rate));
            stateChanged_.wait_until(lock, due, [this] { return stopRequested_; });
        }
        if (stopRequested_) break;
    }
    running_.store(false);
    {
        std::lock_guard lock(stateMutex_);
        finished_ = true;
    }
    stateChanged_.notify_all();
}

}  // namespace hushnow
