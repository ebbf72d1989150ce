#include "app/platform/ProcessLoad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace hushnow {
namespace {

void spinUntil(const std::atomic<bool>& stop) {
    volatile unsigned long sink = 0;
    while (!stop.load(std::memory_order_relaxed)) sink = sink + 1;
}

// Loose bounds: the machine is shared (two cores, other builds running), so two
// busy threads may get well under two cores. What matters is that busy reads
// far above idle, which reads about 0.
TEST(ProcessLoad, BusyThreadsReadFarAboveAnIdleProcess) {
    ProcessLoad load;  // the first reading covers the time since this

    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 2; ++i) busy.emplace_back(spinUntil, std::cref(stop));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const double whileBusy = load.cpuPercent();  // measured while they still run
    stop = true;
    for (auto& t : busy) t.join();

    load.cpuPercent();  // start a fresh interval with only idle threads
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double whileIdle = load.cpuPercent();

    SCOPED_TRACE("busy " + std::to_string(whileBusy) + ", idle " + std::to_string(whileIdle));
    EXPECT_GT(whileBusy, 30.0);
    EXPECT_LT(whileBusy, 260.0);  // two threads use at most two cores
    EXPECT_GE(whileIdle, 0.0);
    EXPECT_LT(whileIdle, 20.0);
    EXPECT_GT(whileBusy, whileIdle + 25.0);
}

TEST(ProcessLoad, NoTimePassedReadsZeroNotInfinity) {
    ProcessLoad load;
    const double first = load.cpuPercent();
    const double second = load.cpuPercent();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, 0.0);
    EXPECT_LT(second, 1e6);
}

}  // namespace
}  // namespace hushnow
