/*
 * Implements a single-producer, single-consumer audio ring without locks: written_ and read_ are
 * ever-growing frame counts, their difference is the fill, and a slot is a count modulo the
 * capacity. configure and reset only pack a request word, and read applies it first, moving the
 * read count past the discarded frames and setting any new target. read waits for the target fill
 * before playing, zero-fills on an underrun, and skips surplus frames with a crossfade when far
 * over the target. The public queries already take a pending request into account.
 */
#include "dsp/PassthroughRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hushnow {

PassthroughRing::PassthroughRing(int capacity, int targetFill)
    : storage_(static_cast<std::size_t>(std::max(capacity, 1)), 0.0f),
      capacity_(std::max(capacity, 1)),
      // A target the ring cannot reach would keep it silent for ever.
      targetFill_(std::clamp(targetFill, 0, capacity_ - 1)) {}

std::uint64_t PassthroughRing::request(int targetOrMinusOne, std::uint64_t discardUpTo) {
    // The target is stored plus one, so -1 becomes 0, meaning keep the current target; a target of
    // 1920 is stored as 1921. The discard position sits above the pending bit.
    const auto target = static_cast<std::uint64_t>(targetOrMinusOne + 1) & targetMask;
    return (discardUpTo << positionShift) | pendingBit | target;
}

int PassthroughRing::targetFor(int inputFrames, double sampleRate) const {
    // Worked in doubles so that absurd sizes or rates cannot overflow an int.
    const double fortyMs = sampleRate > 0 ? std::trunc(sampleRate * 0.04) : 0.0;
    const double threeBuffers = 3.0 * inputFrames;
    // At 48 kHz, 40 ms is 1920 frames; with 512-frame buffers, three buffers are 1536, so 1920
    // wins.
    const double wanted = std::max(fortyMs, threeBuffers);
    // For the output engine's capacity of 262144, this caps the target at 65536 frames.
    const int mostFrames = capacity_ / 4;  // whole frames
    return static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(mostFrames)));
}

void PassthroughRing::configure(int inputFrames, double sampleRate) {
    // A plain store: the producer calls this too, and must not wait.
    request_.store(request(targetFor(inputFrames, sampleRate), written_.load(std::memory_order_acquire)),
                   std::memory_order_release);
}

void PassthroughRing::reset() {
    // Keeps the target of a configure still waiting to be applied.
    std::uint64_t old = request_.load(std::memory_order_acquire);
    std::uint64_t next;
    do {
        // Converts a pending target field back to a target, or -1, so that request() packs it
        // again unchanged.
        const int pendingTarget = (old & pendingBit) ? static_cast<int>(old & targetMask) - 1 : -1;
        next = request(pendingTarget, written_.load(std::memory_order_acquire));
    } while (!request_.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_acquire));
}

void PassthroughRing::applyRequest() {
    // Taking the word and clearing it in one step means each request is applied only once.
    const std::uint64_t r = request_.exchange(0, std::memory_order_acq_rel);
    if (!(r & pendingBit)) return;
    if (const auto target = static_cast<int>(r & targetMask); target > 0)
        targetFill_.store(std::min(target - 1, capacity_ - 1), std::memory_order_relaxed);
    const std::uint64_t discardUpTo = r >> positionShift;
    const std::uint64_t readPos = read_.load(std::memory_order_relaxed);
    // The read count only moves forward, so frames the consumer has already read are not counted a
    // second time.
    if (discardUpTo > readPos) read_.store(discardUpTo, std::memory_order_release);
    // The reads after this are silent until the new target fill is held again.
    primed_ = false;
    underruns_.store(0, std::memory_order_relaxed);
    drops_.store(0, std::memory_order_relaxed);
}

void PassthroughRing::write(const float* samples, int count) {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    const auto held = static_cast<int>(w - r);
    // One slot is left unused, which gives the limit of capacity - 1 held frames.
    const int free = capacity_ - held - 1;
    const int n = std::min(free, std::max(count, 0));
    if (n <= 0) return;
    const auto start = static_cast<int>(w % static_cast<std::uint64_t>(capacity_));
    // The copy is split at the end of storage; with capacity 8, start 6 and n 4, two frames go at
    // the end and two at the front.
    const int first = std::min(n, capacity_ - start);
    std::memcpy(storage_.data() + start, samples, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(storage_.data(), samples + first, sizeof(float) * static_cast<std::size_t>(n - first));
    // The release store makes the copied samples visible to the consumer's acquire load of
    // written_.
    written_.store(w + static_cast<std::uint64_t>(n), std::memory_order_release);
}

void PassthroughRing::copyOut(std::uint64_t from, float* into, int count) const {
    const auto start = static_cast<int>(from % static_cast<std::uint64_t>(capacity_));
    const int first = std::min(count, capacity_ - start);
    std::memcpy(into, storage_.data() + start, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(into + first, storage_.data(), sizeof(float) * static_cast<std::size_t>(count - first));
}

void PassthroughRing::read(float* into, int count) {
    if (count <= 0) return;
    applyRequest();
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    const auto held = static_cast<int>(w - r);
    const int target = targetFill_.load(std::memory_order_relaxed);
    // Once primed, the ring stays primed until an underrun, even if the fill falls below the
    // target.
    if (!primed_ && held >= target) primed_ = true;
    if (!primed_ || held < count) {
        std::fill(into, into + count, 0.0f);
        if (primed_) {
            // Underrun: the frames held stay and count towards the next priming.
            primed_ = false;
            underruns_.fetch_add(1, std::memory_order_relaxed);
        }
        return;
    }

    // Far over the target (a stall upstream let it pile up): jump so that the
    // target is left once this read is done, fading from where the reader was.
    int drop = 0;
    // With target 1920, held 5000 and count 512: 5000 > 3840 and 4488 > 1920, so 2568 frames are
    // dropped and 1920 remain after the read.
    if (held > 2 * target && held - count > target) drop = held - count - target;
    copyOut(r + static_cast<std::uint64_t>(drop), into, count);
    if (drop > 0) {
        drops_.fetch_add(1, std::memory_order_relaxed);
        const int fade = std::min(crossfadeFrames, count);
        // The frames that would have played from the old position fade out while the frames after
        // the jump fade in; t runs from 1/(fade+1) to fade/(fade+1).
        for (int i = 0; i < fade; ++i) {
            const auto at =
                static_cast<int>((r + static_cast<std::uint64_t>(i)) % static_cast<std::uint64_t>(capacity_));
            const float t = static_cast<float>(i + 1) / static_cast<float>(fade + 1);
            into[i] = storage_[static_cast<std::size_t>(at)] * (1.0f - t) + into[i] * t;
        }
    }
    // The release store lets the producer see the freed space once the frames have been copied
    // out.
    read_.store(r + static_cast<std::uint64_t>(drop + count), std::memory_order_release);
}

int PassthroughRing::availableFrames() const {
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    std::uint64_t r = read_.load(std::memory_order_acquire);
    // What a request not yet applied will discard is as good as gone.
    if (const std::uint64_t q = request_.load(std::memory_order_acquire); q & pendingBit)
        r = std::max(r, q >> positionShift);
    return w > r ? static_cast<int>(w - r) : 0;
}

double PassthroughRing::latencyMs(double sampleRate) const {
    // For example, 1920 frames held at 48000 Hz give 40 ms.
    if (!(sampleRate > 0)) return 0.0;
    return availableFrames() / sampleRate * 1000.0;
}

int PassthroughRing::underruns() const {
    // A pending request clears the count when it is applied, so 0 is reported until then.
    if (request_.load(std::memory_order_acquire) & pendingBit) return 0;
    return underruns_.load(std::memory_order_relaxed);
}

int PassthroughRing::drops() const {
    if (request_.load(std::memory_order_acquire) & pendingBit) return 0;
    return drops_.load(std::memory_order_relaxed);
}

int PassthroughRing::targetFill() const {
    // A pending request with a new target reports that target, capped the same way applyRequest
    // caps it.
    if (const std::uint64_t q = request_.load(std::memory_order_acquire); (q & pendingBit) && (q & targetMask) > 0)
        return std::min(static_cast<int>(q & targetMask) - 1, capacity_ - 1);
    return targetFill_.load(std::memory_order_relaxed);
}

}  // namespace hushnow
