#include "dsp/PassthroughRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace hushnow {

PassthroughRing::PassthroughRing(int capacity, int targetFill)
    : storage_(static_cast<std::size_t>(std::max(capacity, 1)), 0.0f),
      capacity_(std::max(capacity, 1)),
      // A target the ring cannot reach would keep it silent for ever.
      targetFill_(std::clamp(targetFill, 0, capacity_ - 1)) {}

void PassthroughRing::configure(int inputFrames, double sampleRate) {
    // Worked in doubles so that absurd sizes or rates cannot overflow an int.
    const double fortyMs = sampleRate > 0 ? std::trunc(sampleRate * 0.04) : 0.0;
    const double threeBuffers = 3.0 * inputFrames;
    const double wanted = std::max(fortyMs, threeBuffers);
    const int target = static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(capacity_ / 4)));

    std::lock_guard guard(lock_);
    targetFill_ = target;
    primed_ = false;
    writeIndex_ = readIndex_ = 0;
    underruns_ = 0;
}

void PassthroughRing::write(const float* samples, int count) {
    std::lock_guard guard(lock_);
    const int free = capacity_ - heldLocked() - 1;
    const int n = std::min(free, std::max(count, 0));
    if (n > 0) {
        const int first = std::min(n, capacity_ - writeIndex_);
        std::memcpy(storage_.data() + writeIndex_, samples, sizeof(float) * static_cast<std::size_t>(first));
        std::memcpy(storage_.data(), samples + first, sizeof(float) * static_cast<std::size_t>(n - first));
        writeIndex_ = (writeIndex_ + n) % capacity_;
    }
    if (!primed_ && heldLocked() >= targetFill_) primed_ = true;
}

void PassthroughRing::read(float* into, int count) {
    if (count <= 0) return;
    std::lock_guard guard(lock_);
    const int held = heldLocked();
    if (!primed_ || held < count) {
        std::fill(into, into + count, 0.0f);
        if (primed_) {
            // Underrun: the frames held stay and count towards the next priming.
            primed_ = false;
            ++underruns_;
        }
        return;
    }
    const int first = std::min(count, capacity_ - readIndex_);
    std::memcpy(into, storage_.data() + readIndex_, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(into + first, storage_.data(), sizeof(float) * static_cast<std::size_t>(count - first));
    // Drain one extra frame while more than twice the target is held, but
    // never step past the newest frame, which would make an empty ring look full.
    const int skip = (held > 2 * targetFill_ && held > count) ? 1 : 0;
    readIndex_ = (readIndex_ + count + skip) % capacity_;
}

void PassthroughRing::reset() {
    std::lock_guard guard(lock_);
    primed_ = false;
    writeIndex_ = readIndex_ = 0;
    underruns_ = 0;
}

int PassthroughRing::availableFrames() const {
    std::lock_guard guard(lock_);
    return heldLocked();
}

double PassthroughRing::latencyMs(double sampleRate) const {
    if (!(sampleRate > 0)) return 0.0;
    return availableFrames() / sampleRate * 1000.0;
}

int PassthroughRing::underruns() const {
    std::lock_guard guard(lock_);
    return underruns_;
}

}  // namespace hushnow
