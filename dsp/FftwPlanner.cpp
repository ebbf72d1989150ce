/*
 * Provides the single process-wide lock that serializes FFTW planner calls.
 */
#include "dsp/FftwPlanner.h"

namespace hushnow {

std::mutex& fftwPlannerMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace hushnow
