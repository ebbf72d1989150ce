#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace hushnow {

// The process's CPU use in percent of one core, from the kernel's per-thread
// accounting in /proc/self/task/<tid>/stat. Each reading covers the time since
// the previous one (since construction for the first), summed over the
// threads, so two busy threads read near 200.
//
// One owner, one thread: the previous reading is this object's state, so two
// owners measuring at different rates do not disturb each other.
class ProcessLoad {
public:
    ProcessLoad();

    // CPU time used by every thread since the previous call over the wall time
    // since then. A thread that started in between counts from its start; one
    // that ended in between is no longer listed and its last share is lost.
    // 0 when the threads cannot be read or no time has passed.
    double cpuPercent();

private:
    using Ticks = std::uint64_t;  // user + system time, in clock ticks
    std::unordered_map<int, Ticks> previous_;
    std::chrono::steady_clock::time_point previousTime_;
    double ticksPerSecond_;

    static std::unordered_map<int, Ticks> readThreads();
};

}  // namespace hushnow
