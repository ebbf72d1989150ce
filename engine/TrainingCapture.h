#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hushnow {

// The recording made while a profile is trained: the one door from the
// capture thread to the trainer.
//
// The main thread sizes the samples and opens the slot; while it is open the
// capture thread appends past the fill and then advances it, never beyond the
// room sized at the start (so it never allocates). Closing lowers the flag and
// waits (main thread only) for an append already under way to finish; from then
// on the samples are the main thread's.
class TrainingCapture {
public:
    // Main thread. Room for `limitFrames`, plus `headroomFrames` for the last
    // block, which is appended whole as far as the room allows.
    void open(std::size_t limitFrames, std::size_t headroomFrames);
    // Main thread. Ends the recording; the samples stay until taken or dropped.
    void close();
    // Main thread, once closed: the recording.
    const std::vector<float>& samples() const { return samples_; }
    void drop() { std::vector<float>().swap(samples_); }

    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    // Samples so far while open; the recording's length once closed.
    std::size_t frames() const { return isOpen() ? fill_.load(std::memory_order_acquire) : samples_.size(); }

    // Capture thread.
    void append(const float* mono, int count) noexcept;

private:
    std::atomic<bool> open_{false};
    std::atomic<std::size_t> fill_{0};
    // Odd while an append runs; close() waits for it to move on.
    std::atomic<std::uint64_t> appending_{0};
    std::vector<float> samples_;
    std::size_t limitFrames_ = 0;
};

}  // namespace hushnow
