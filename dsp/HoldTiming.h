#pragma once

namespace hushnow {

// Whether a hold of `holdMs` has passed between two clock readings, in
// seconds. Readings are sums of tick and buffer periods, so a hold that is an
// exact multiple of them can come out a hair short and slip a whole tick; a
// microsecond's tolerance keeps equal stretches triggering on the same tick.
constexpr bool holdElapsed(double sinceSeconds, double nowSeconds, double holdMs) {
    constexpr double toleranceMs = 1e-3;
    return (nowSeconds - sinceSeconds) * 1000.0 + toleranceMs >= holdMs;
}

}  // namespace hushnow
