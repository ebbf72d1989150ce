#pragma once

#include <atomic>

namespace hushnow {

// Seconds on a monotonic scale: publishing, holds, flashes and training read
// time only through a Clock, so tests and the analysis tool can run them in
// simulated time. now() is lock-free and safe on an audio thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;

    // The machine's monotonic clock, shared by the whole program.
    static Clock& system();
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0) : seconds_(start) {}
    double now() const override { return seconds_.load(std::memory_order_relaxed); }
    void set(double seconds) { seconds_.store(seconds, std::memory_order_relaxed); }
    void advance(double seconds) { set(now() + seconds); }

private:
    std::atomic<double> seconds_;
};

}  // namespace hushnow
