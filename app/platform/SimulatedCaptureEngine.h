#pragma once

#include "app/platform/CaptureEngine.h"
#include "app/platform/MainThreadRelay.h"
#include "app/platform/SimulatedInput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hushnow {

enum class SimulatedPacing {
    realTime,          // one buffer per buffer's worth of time, as a device would
    asFastAsConsumed,  // the next buffer as soon as the tap returns
};

struct SimulatedCaptureOptions {
    SimulatedPacing pacing = SimulatedPacing::realTime;
    bool loop = true;      // start the input over at its end; otherwise stop there
    int bufferFrames = 0;  // frames per buffer; 0 takes the tap's request
};

// A capture engine that plays a SimulatedInput as the microphone, from a
// thread of its own, in buffers of one size (the last one of an input that
// does not loop may be shorter). It needs no sound server: it runs a
// recording through the detector, and tests and benchmarks without audio
// hardware.
//
// There is only the one input, so any device choice is accepted and has no
// effect: refusing would make callers forget the user's real device.
class SimulatedCaptureEngine final : public CaptureEngine {
public:
    explicit SimulatedCaptureEngine(SimulatedInput input, SimulatedCaptureOptions options = {});
    ~SimulatedCaptureEngine() override;

    AudioFormat inputFormat() override;
    int setInputDevice(std::uint32_t deviceId) override;
    void installTap(int bufferFrames, Tap tap) override;
    void removeTap() override;
    void prepare() override;
    std::optional<std::string> start() override;
    void stop() override;
    bool isRunning() const override;
    std::optional<std::string> lastError() const override;
    void setFailureHandler(QObject* owner, FailureHandler handler) override;

    // Waits until an input that does not loop has been delivered to its
    // end; false if it has not within the timeout.
    bool waitUntilFinished(std::chrono::milliseconds timeout);
    std::int64_t framesDelivered() const { return framesDelivered_.load(); }

private:
    void run();
    int fill(int frames);  // reads into interleaved_, looping as asked

    SimulatedInput input_;
    SimulatedCaptureOptions options_;
    MainThreadRelay relay_;
    std::optional<std::string> lastError_;

    std::mutex tapMutex_;  // held by the capture thread only around a tap call
    Tap tap_;
    int tapFrames_ = 512;

    std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    bool stopRequested_ = false;
    bool finished_ = false;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<std::int64_t> framesDelivered_{0};

    // The capture thread's own, made at start.
    std::unique_ptr<SimulatedInput::Source> source_;
    AudioFormat format_;
    int bufferFrames_ = 0;
    std::vector<float> interleaved_;
    std::vector<float> samples_;
    std::vector<float*> channels_;
};

}  // namespace hushnow
