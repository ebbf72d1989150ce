#pragma once

#include <vector>

#include "dsp/SpinLock.h"

namespace hushnow {

// Carries mono audio from the capture thread to the output thread. It waits
// for a target fill before playing (priming), plays silence and re-primes
// when it runs dry, and drains a frame per read while it holds more than
// twice its target, so the latency stays near the target.
//
// One producer and one consumer, plus occasional calls from the main thread.
// Every operation holds a short spin lock for its whole duration and none
// allocates: the storage is made once here and never resized.
class PassthroughRing {
public:
    // The output engine's ring: 2^18 frames, primed at 8192 until configured.
    static constexpr int outputEngineCapacity = 262144;
    static constexpr int outputEngineTargetFill = 8192;

    // A capacity below 1 is taken as 1. The ring holds at most capacity - 1
    // frames, so a larger target fill is lowered to that.
    PassthroughRing(int capacity, int targetFill);

    PassthroughRing(const PassthroughRing&) = delete;
    PassthroughRing& operator=(const PassthroughRing&) = delete;

    // Target fill for a capture buffer size and rate: 40 ms or three buffers,
    // whichever is more, at most a quarter of the ring. Empties the ring.
    void configure(int inputFrames, double sampleRate);

    // Producer side. Frames that do not fit are dropped, the newest first.
    void write(const float* samples, int count);

    // Consumer side. Always fills `count` frames, with silence while priming
    // or on an underrun.
    void read(float* into, int count);

    // Empties the ring and clears the priming and the underrun count.
    void reset();

    int availableFrames() const;
    // Milliseconds of audio held; 0 for a rate that is not positive.
    double latencyMs(double sampleRate) const;
    // Underruns since the last reset or configure.
    int underruns() const;

private:
    int heldLocked() const { return (writeIndex_ - readIndex_ + capacity_) % capacity_; }

    std::vector<float> storage_;
    int capacity_;
    int writeIndex_ = 0;
    int readIndex_ = 0;
    mutable SpinLock lock_;
    int targetFill_;
    bool primed_ = false;
    int underruns_ = 0;
};

}  // namespace hushnow
