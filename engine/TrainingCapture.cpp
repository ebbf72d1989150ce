/*
 * Passes a recording from the capture thread to the main thread: open sizes the buffer and raises
 * a flag, append copies blocks in while it is up, and close lowers it, waits for any append under
 * way, then trims to the fill.
 */
#include "engine/TrainingCapture.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace hushnow {

void TrainingCapture::open(std::size_t limitFrames, std::size_t headroomFrames) {
    close();  // a recording already under way gives its samples back first
    limitFrames_ = limitFrames;
    samples_.assign(limitFrames + headroomFrames, 0.0f);
    fill_.store(0, std::memory_order_relaxed);
    open_.store(true, std::memory_order_release);
}

void TrainingCapture::close() {
    if (!open_.exchange(false, std::memory_order_seq_cst)) return;
    // An append that saw the flag up before it fell may still be writing.
    const std::uint64_t epoch = appending_.load(std::memory_order_seq_cst);
    if (epoch % 2 == 1)
        while (appending_.load(std::memory_order_acquire) == epoch) std::this_thread::yield();
    samples_.resize(fill_.load(std::memory_order_acquire));
}

void TrainingCapture::append(const float* mono, int count) noexcept {
    // Making the count odd before reading the flag, both seq_cst, means close sees the odd count
    // or this append sees the flag down.
    appending_.fetch_add(1, std::memory_order_seq_cst);
    if (open_.load(std::memory_order_seq_cst) && count > 0) {
        const std::size_t fill = fill_.load(std::memory_order_relaxed);
        if (fill < limitFrames_) {
            // Room counts the headroom too: with limit 1000, headroom 256 and fill 900, a
            // 256-frame block goes in whole and the fill reaches 1156.
            const std::size_t take = std::min(static_cast<std::size_t>(count), samples_.size() - fill);
            std::memcpy(samples_.data() + fill, mono, take * sizeof(float));
            fill_.store(fill + take, std::memory_order_release);
        }
    }
    appending_.fetch_add(1, std::memory_order_release);
}

}  // namespace hushnow
