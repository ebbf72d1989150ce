/*
 * Finds the span between the loudest and the quietest usable level in a list.
 */
#include "dsp/DynamicRange.h"

#include <algorithm>

namespace hushnow {

double DynamicRange::spreadDb(const std::vector<float>& levelsDb) {
    bool any = false;
    float lowest = 0;
    float highest = 0;
    for (float level : levelsDb) {
        // The negated test also drops NaN entries, along with levels at −119 dB and below.
        if (!(level > -119.0f)) continue;
        lowest = any ? std::min(lowest, level) : level;
        highest = any ? std::max(highest, level) : level;
        any = true;
    }
    return any ? double(highest) - double(lowest) : 0.0;
}

}  // namespace hushnow
