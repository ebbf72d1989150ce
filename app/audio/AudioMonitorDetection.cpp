// The capture thread's side of the monitor: every buffer goes through the
// detection path, which leaves its mono mix in the display analyser and the
// training capture. Nothing here allocates, locks or waits.
#include "app/audio/AudioMonitor.h"

#include "app/audio/AudioOutput.h"

#include <algorithm>

namespace hushnow {
namespace {

// Makes the epoch odd while a buffer is being processed, so that the main
// thread can tell when the capture thread has let go of what it was using.
class InsideBuffer {
public:
    explicit InsideBuffer(std::atomic<std::uint64_t>& epoch) : epoch_(epoch) {
        epoch_.fetch_add(1, std::memory_order_seq_cst);
    }
    ~InsideBuffer() { epoch_.fetch_add(1, std::memory_order_release); }
    InsideBuffer(const InsideBuffer&) = delete;
    InsideBuffer& operator=(const InsideBuffer&) = delete;

private:
    std::atomic<std::uint64_t>& epoch_;
};

}  // namespace

void AudioMonitor::process(const AudioBufferView& buffer) {
    if (!buffer.channels || buffer.channelCount <= 0 || buffer.frameCount <= 0) return;
    const InsideBuffer inside(processEpoch_);
    const int n = buffer.frameCount;

    // Sequentially consistent with setOutput(): the epoch went odd before this
    // load, and setOutput() stores the new engine before it reads the epoch,
    // so either this buffer already sees the new engine or setOutput() sees the
    // buffer under way and waits for it to end before the old one may go.
    AudioOutput* output = passthroughOutput_.load(std::memory_order_seq_cst);
    PassthroughRing* ring = output && output->isPassingThrough() ? &output->ring() : nullptr;

    const bool firstAfterStart = bufferSizeUnknown_.load(std::memory_order_relaxed) &&
                                 bufferSizeUnknown_.exchange(false, std::memory_order_acq_rel);
    if (firstAfterStart || n != lastBufferFrames_.load(std::memory_order_relaxed)) {
        // Before this buffer's frames go in: the request empties what came before.
        if (ring) ring->configure(n, buffer.sampleRate);
        lastBufferFrames_.store(n, std::memory_order_relaxed);
    }

    path_.process(buffer, DetectionPath::Outputs{ring, &spectrum_, &trainer_->capture()});
    countCallback();
}

void AudioMonitor::countCallback() {
    ++callbackCount_;
    const double now = clock_.now();
    const double elapsed = now - callbackWindowStart_;
    if (elapsed >= 1.0) {
        callbacksPerSecond_.store(static_cast<int>(static_cast<double>(callbackCount_) / elapsed),
                                  std::memory_order_relaxed);
        callbackCount_ = 0;
        callbackWindowStart_ = now;
    }
}

}  // namespace hushnow
