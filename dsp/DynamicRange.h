#pragma once

#include <vector>

namespace hushnow {

struct DynamicRange {
    // Largest minus smallest of the levels above −119 dB (silence and anything
    // near it is ignored); 0 when none is left.
    static double spreadDb(const std::vector<float>& levelsDb);
};

}  // namespace hushnow
