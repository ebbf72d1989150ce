#pragma once

#include <mutex>

namespace hushnow {

// FFTW's planner (and plan destruction, and its allocator) is not thread-safe:
// every such call in the process is made under this one lock. Executing a
// plan needs no lock.
std::mutex& fftwPlannerMutex();

}  // namespace hushnow
