/*
 * Keeps a fixed ring of detector samples: append overwrites the oldest slot once the ring is full,
 * and snapshot unrolls it into oldest-first order.
 */
#include "dsp/LevelHistory.h"

#include <algorithm>

namespace hushnow {

LevelHistory::LevelHistory(int capacity)
    : buffer_(static_cast<std::size_t>(std::max(capacity, 1)), LevelHistorySample::filler()),
      capacity_(std::max(capacity, 1)) {}

void LevelHistory::append(const LevelHistorySample& sample) {
    buffer_[static_cast<std::size_t>(index_)] = sample;
    index_ = (index_ + 1) % capacity_;
    filled_ = std::min(capacity_, filled_ + 1);
}

void LevelHistory::clear() {
    std::fill(buffer_.begin(), buffer_.end(), LevelHistorySample::filler());
    index_ = 0;
    filled_ = 0;
}

std::vector<LevelHistorySample> LevelHistory::snapshot() const {
    // Until the ring has wrapped, slots 0 to filled_ - 1 already run oldest first.
    if (filled_ < capacity_) return {buffer_.begin(), buffer_.begin() + filled_};
    std::vector<LevelHistorySample> ordered;
    ordered.reserve(buffer_.size());
    // Once full, index_ points at the oldest sample, so the stretch from index_ to the end comes
    // first, then the front.
    ordered.insert(ordered.end(), buffer_.begin() + index_, buffer_.end());
    ordered.insert(ordered.end(), buffer_.begin(), buffer_.begin() + index_);
    return ordered;
}

}  // namespace hushnow
