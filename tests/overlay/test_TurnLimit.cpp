// A value that may turn back only so often: what keeps the sign from
// flashing when the room's level wavers.

#include "app/overlay/TurnLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hushnow {
namespace {

TEST(TurnLimit, FollowsItsTargetButTurnsBackAtMostEveryMinimumInterval) {
    struct Step {
        double now;
        double target;
        double shown;
    };
    const std::vector<Step> steps{
        {10.00, 0.5, 0.5},                     // the first value at once
        {10.05, 0.7, 0.7},                     // rising
        {10.10, 0.9, 0.9},                     // still rising: no turn
        {10.15, 0.2, 0.9},                     // falling 0.1 s after it began to rise: held
        {10.25, 0.3, 0.3},                     // 0.2 s on: it falls
        {10.30, 0.1, 0.1},                     // on down
        {10.35, 0.8, 0.1},                     // up again too soon
        {10.40, 0.8, 0.1}, {10.45, 0.6, 0.6},  // 0.2 s after the fall began
        {10.50, 0.6, 0.6},                     // no change, no turn
        {10.55, 0.7, 0.7},
    };
    TurnLimit limit(0.2);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_DOUBLE_EQ(limit.follow(step.target, step.now), step.shown);
    }
}

TEST(TurnLimit, AfterAResetTheNextValueIsTakenAtOnce) {
    TurnLimit limit(0.2);
    limit.follow(0.2, 1.0);
    limit.follow(0.9, 1.05);
    limit.reset();
    EXPECT_DOUBLE_EQ(limit.follow(0.1, 1.1), 0.1);
    // A level that is not a number changes nothing.
    EXPECT_DOUBLE_EQ(limit.follow(std::nan(""), 1.2), 0.1);
}

}  // namespace
}  // namespace hushnow
