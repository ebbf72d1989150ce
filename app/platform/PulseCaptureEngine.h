#pragma once

#include "app/platform/CaptureEngine.h"
#include "app/platform/MainThreadRelay.h"
#include "app/platform/PulseConnection.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace hushnow {

// Captures from a PulseAudio source (or PipeWire's PulseAudio service).
//
// The record stream carries 32-bit floats at the source's own rate and
// channel count, so the server neither resamples nor remixes; its fragment
// size is the tap's buffer size (or the size asked for the device through
// setBufferFrameSize). The read callback runs on the connection's loop
// thread, which is the capture thread: it deinterleaves into buffers made at
// start and calls the tap with buffers of exactly the tap's size.
//
// A chosen device is held to: if it disappears, capture stops and the
// failure is reported. Without a choice the stream follows the server's
// default source.
class PulseCaptureEngine final : public CaptureEngine {
public:
    // server: a PulseAudio server address; empty for the usual one.
    explicit PulseCaptureEngine(std::string server = {});
    ~PulseCaptureEngine() override;

    AudioFormat inputFormat() override;
    int setInputDevice(std::uint32_t deviceId) override;
    void installTap(int bufferFrames, Tap tap) override;
    void removeTap() override;
    void prepare() override;
    std::optional<std::string> start() override;
    void stop() override;
    bool isRunning() const override;
    std::optional<std::string> lastError() const override;
    bool lastErrorIsUnreachableServer() const override { return unreachableServer_; }
    bool lastFailureLostServer() const override { return failureLostServer_.load(); }
    void setFailureHandler(QObject* owner, FailureHandler handler) override;

private:
    std::optional<std::string> connectIfNeeded();
    std::optional<std::string> failWith(std::string error, bool unreachable = false);
    void closeStream();  // lock held
    void makeBuffers();  // lock held or not streaming
    template <typename Change>
    void changeStreamState(Change&& change);

    static void onStreamState(pa_stream* stream, void* self);
    static void onReadable(pa_stream* stream, std::size_t bytes, void* self);
    void deliver(const float* interleaved, int frames);
    void reportFailure(const std::string& reason, bool lostServer);  // loop thread, lock held

    std::string server_;
    MainThreadRelay relay_;
    std::unique_ptr<PulseConnection> connection_;
    std::string deviceName_;  // empty: the server's default source
    std::optional<std::string> lastError_;
    bool unreachableServer_ = false;              // lastError_ came from connecting
    std::atomic<bool> failureLostServer_{false};  // written before the report is posted

    // Shared with the loop thread: changed on the main thread only with the
    // loop lock held (or while no stream exists).
    Tap tap_;
    int tapFrames_ = 512;
    pa_stream* stream_ = nullptr;
    std::vector<float> samples_;  // channel after channel, bufferFrames_ each
    std::vector<float*> channels_;
    int channelCount_ = 0;
    int bufferFrames_ = 0;
    int filled_ = 0;
    double sampleRate_ = 0;
    bool failureReported_ = false;
    std::atomic<bool> running_{false};
};

}  // namespace hushnow
