/*
 * Tests the Q values for cascaded Butterworth sections by count. Counts 1 to 4 each get their own
 * list; zero, negative counts and 5 all fall back to the four-section list.
 */
#include "dsp/Butterworth.h"

#include <gtest/gtest.h>

#include <vector>

namespace hushnow {
namespace {

TEST(Butterworth, QTableBySectionCount) {
    const std::vector<double> four{0.5097956, 0.6013449, 0.8999762, 2.5629154};
    struct Case {
        int sections;
        std::vector<double> q;
    };
    const Case cases[] = {
        {1, {0.7071067}},
        {2, {0.5411961, 1.306563}},
        {3, {0.5176381, 0.7071068, 1.9318517}},
        {4, four},
        {0, four},
        {-2, four},
        {5, four},
    };
    for (const auto& c : cases) {
        // The result is copied into a vector so it compares the same way whatever container
        // qValues returns.
        const auto q = Butterworth::qValues(c.sections);
        EXPECT_EQ(std::vector<double>(q.begin(), q.end()), c.q) << c.sections;
    }
}

}  // namespace
}  // namespace hushnow
