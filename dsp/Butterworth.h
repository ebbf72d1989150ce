#pragma once

#include <span>

namespace hushnow {

// Pole Qs of a Butterworth filter of order 2 × sections, one per second-order
// section, rounded to 7 decimals.
struct Butterworth {
    // 1, 2 or 3 sections give their own list; any other count gives the
    // four-section list.
    static std::span<const double> qValues(int sections);
};

}  // namespace hushnow
