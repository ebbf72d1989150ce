#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace hushnow {

// Carries mono audio from the capture thread to the output thread. It waits
// for a target fill before playing (priming), plays silence and re-primes
// when it runs dry, and when a stall has left it holding more than twice its
// target it drops straight back to the target, crossfading over the jump, so
// the latency returns to the target at once.
//
// One producer (write) and one consumer (read), neither of which ever waits:
// each side owns one running frame count and reads the other's with acquire
// ordering. configure and reset may come from any thread; they only leave a
// request, which the consumer applies at the start of its next read.
// Nothing allocates after construction.
class PassthroughRing {
public:
    // The output engine's ring: 2^18 frames, primed at 8192 until configured.
    static constexpr int outputEngineCapacity = 262144;
    static constexpr int outputEngineTargetFill = 8192;
    // Length of the crossfade over a drop back to the target.
    static constexpr int crossfadeFrames = 64;

    // A capacity below 1 is taken as 1. The ring holds at most capacity - 1
    // frames, so a larger target fill is lowered to that.
    PassthroughRing(int capacity, int targetFill);

    PassthroughRing(const PassthroughRing&) = delete;
    PassthroughRing& operator=(const PassthroughRing&) = delete;

    // Target fill for a capture buffer size and rate: 40 ms or three buffers,
    // whichever is more, at most a quarter of the ring. Empties the ring of
    // what was written before the call.
    void configure(int inputFrames, double sampleRate);

    // Producer side. Frames that do not fit are dropped, the newest first.
    void write(const float* samples, int count);

    // Consumer side. Always fills `count` frames, with silence while priming
    // or on an underrun.
    void read(float* into, int count);

    // Empties the ring of what was written before the call and clears the
    // priming and the underrun count.
    void reset();

    int availableFrames() const;
    // Milliseconds of audio held; 0 for a rate that is not positive.
    double latencyMs(double sampleRate) const;
    // Underruns since the last reset or configure.
    int underruns() const;
    // Drops back to the target since the last reset or configure.
    int drops() const;
    // The fill the ring primes to and drops back to.
    int targetFill() const;
    // Whether reads play what is held, rather than silence while the ring
    // fills to its target. Consumer side only.
    bool primed() const { return primed_; }

private:
    // A request packs, in one word so it is seen whole: the new target + 1
    // (0: keep the target), a pending bit, and the producer's frame count at
    // the time of the request (everything before it is discarded).
    static constexpr std::uint64_t targetBits = 20;
    static constexpr std::uint64_t targetMask = (std::uint64_t{1} << targetBits) - 1;
    static constexpr std::uint64_t pendingBit = std::uint64_t{1} << targetBits;
    static constexpr int positionShift = targetBits + 1;

    static std::uint64_t request(int targetOrMinusOne, std::uint64_t discardUpTo);
    void applyRequest();  // consumer side
    int targetFor(int inputFrames, double sampleRate) const;
    void copyOut(std::uint64_t from, float* into, int count) const;

    std::vector<float> storage_;
    const int capacity_;

    std::atomic<std::uint64_t> written_{0};  // producer's running count
    std::atomic<std::uint64_t> read_{0};     // consumer's running count
    std::atomic<std::uint64_t> request_{0};

    // Written by the consumer only (atomic so other threads may look).
    std::atomic<int> targetFill_;
    std::atomic<int> underruns_{0};
    std::atomic<int> drops_{0};
    bool primed_ = false;  // consumer only
};

}  // namespace hushnow
