/*
 * Tests spreadDb, the span between the loudest and quietest usable levels. Levels at -120 dB and
 * below are ignored, and with fewer than two usable levels the spread is 0.
 */
#include "dsp/DynamicRange.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

TEST(DynamicRange, SpreadIgnoresSilenceAndLevelsNearIt) {
    struct Case {
        std::vector<float> levels;
        double spread;
    };
    const Case cases[] = {
        {{}, 0},    {{-120, -119, -130}, 0},     {{-120, -40, -25}, 15}, {{-118.5f, -20}, 98.5},
        {{-30}, 0}, {{-10, 3, -50, 6.5f}, 56.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(DynamicRange::spreadDb(c.levels), c.spread);
}

}  // namespace
}  // namespace hushnow
