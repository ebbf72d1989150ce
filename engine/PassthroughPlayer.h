#pragma once

#include "dsp/FillSteering.h"
#include "dsp/PassthroughRing.h"

#include <atomic>
#include <memory>
#include <vector>

namespace hushnow {

// Plays the microphone's processed signal on the output: reads the
// pass-through ring that the capture thread writes, and resamples it from the
// capture rate to the output's, with the ratio steered by the ring's fill so
// that the two devices' clocks drifting apart (at equal nominal rates too) is
// absorbed.
//
// pull() runs on the output thread and never allocates, locks or waits; the
// rest runs on the main thread. The capture rate and a restart of the
// resampler reach the output thread as requests it takes at its next pull.
class PassthroughPlayer {
public:
    static constexpr int scratchFrames = 8192;

    PassthroughPlayer();
    ~PassthroughPlayer();
    PassthroughPlayer(const PassthroughPlayer&) = delete;
    PassthroughPlayer& operator=(const PassthroughPlayer&) = delete;

    // The ring the capture thread writes to.
    PassthroughRing& ring() { return ring_; }
    // Main thread: the rate of the audio written to the ring (0: the output's own).
    void setInputRate(double rate);
    double inputRate() const { return inputRate_.load(std::memory_order_relaxed); }
    // Main thread: the resampler starts afresh at the next pull.
    void restart() { restartPending_.store(true, std::memory_order_release); }
    // Whether the resampler could be made (logged by the owner otherwise).
    bool hasResampler() const { return resampler_ != nullptr; }

    // Output thread: `frames` (at most scratchFrames) at `outputRate`, valid
    // until the next pull.
    const float* pull(int frames, double outputRate) noexcept;

private:
    void resampleInto(float* out, int frames, double ratio) noexcept;
    static long resamplerInput(void* self, float** data);

    static constexpr int resamplerBlockFrames = 256;
    PassthroughRing ring_{PassthroughRing::outputEngineCapacity, PassthroughRing::outputEngineTargetFill};
    std::atomic<double> inputRate_{0};
    std::atomic<bool> restartPending_{false};

    // Output thread only.
    std::vector<float> scratch_ = std::vector<float>(scratchFrames, 0.0f);
    std::vector<float> resamplerInput_ = std::vector<float>(resamplerBlockFrames, 0.0f);
    struct ResamplerDeleter {
        void operator()(void* state) const;
    };
    std::unique_ptr<void, ResamplerDeleter> resampler_;  // libsamplerate's state
    FillSteering steering_;
};

}  // namespace hushnow
