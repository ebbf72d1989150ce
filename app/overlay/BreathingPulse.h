#pragma once

namespace hushnow {

// The hand symbol's breathing: from 0.96 of its size to 1.04 and back, easing
// in and out, 1.6 s each way, starting small when the sign appears.
struct BreathingPulse {
    static constexpr double smallScale = 0.96;
    static constexpr double largeScale = 1.04;
    static constexpr double halfPeriodSeconds = 1.6;

    // The scale `seconds` after the sign appeared.
    static double scale(double seconds);
};

}  // namespace hushnow
