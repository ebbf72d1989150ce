#pragma once

#include <chrono>
#include <functional>

namespace hushnow::test {

// The Qt application object that queued calls to the main thread need,
// made once per test program, and a way to let them run.
struct TestApplication {
    static void ensure();
    // Runs the event loop until `done` holds or the time is up; whether it
    // held.
    static bool waitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Runs the event loop for a while.
    static void spin(std::chrono::milliseconds duration);
};

}  // namespace hushnow::test
