#pragma once

#include <array>
#include <string>

namespace hushnow {

// The 32 logarithmically spaced bands, 20 Hz to 16 kHz, in which trained
// profiles are expressed.
struct DetectionBands {
    static constexpr int count = 32;
    static constexpr double minHz = 20;
    static constexpr double maxHz = 16000;

    // edges[0] = 20, edges[k] = 20 * 800^(k/32); band i spans edges[i] .. edges[i+1].
    static const std::array<double, count + 1>& edges();
    // Geometric centre of each band.
    static const std::array<double, count>& centers();
    // "%.0f" below 1 kHz, "%.1fk" of kHz above; index must be 0 .. 31.
    static std::string label(int index);
};

}  // namespace hushnow
