/*
 * Runs the fill-steering loop: each output read blends the ring's fill into a smoothed value, then
 * turns its relative error into a clamped proportional-plus-integral speed correction.
 */
#include "dsp/FillSteering.h"

#include <algorithm>

namespace hushnow {

double FillSteering::update(int held, int target, int frames, double outputRate) {
    if (target <= 0 || frames <= 0 || !(outputRate > 0)) return 0;
    const double seconds = frames / outputRate;
    if (smoothedFill_ < 0)
        smoothedFill_ = held;
    else
        smoothedFill_ += (held - smoothedFill_) * std::min(1.0, seconds / smoothingSeconds);
    const double error = (smoothedFill_ - target) / target;
    integral_ = std::clamp(integral_ + integralGainPerSecond * error * seconds, -maximumCorrection, maximumCorrection);
    return std::clamp(proportionalGain * error + integral_, -maximumCorrection, maximumCorrection);
}

void FillSteering::reset() {
    smoothedFill_ = -1;
    integral_ = 0;
}

}  // namespace hushnow
