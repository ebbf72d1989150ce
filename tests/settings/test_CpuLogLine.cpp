/*
 * Checks the single diagnostic line a CpuLogLine formats. Its fields come in a fixed order, the
 * CPU percent is rounded to one decimal, flags and missing values become words, and the decimal
 * point does not depend on the C numeric locale.
 */
#include "app/platform/CpuLogLine.h"

#include <gtest/gtest.h>

#include <clocale>

namespace hushnow {
namespace {

TEST(CpuLogLine, WritesEveryValueInOrder) {
    struct Case {
        CpuLogLine line;
        const char* expected;
    };
    // 12.34 prints as 12.3 and 203.96 as 204.0. A false window flag prints occluded, and an absent
    // tab and status print none and nil.
    const Case cases[] = {
        {{12.34, "home", true, "running", 512, 94, 2},
         "cpu 12.3%  tab=home  window=visible  status=running  buffer=512  callbacks/s=94  channels=2"},
        {{0.0, "train", false, "stopped", 0, 0, 0},
         "cpu 0.0%  tab=train  window=occluded  status=stopped  buffer=0  callbacks/s=0  channels=0"},
        {{203.96, "settings", true, "failed(no input device)", 256, 188, 1},
         "cpu 204.0%  tab=settings  window=visible  status=failed(no input device)  buffer=256  callbacks/s=188  "
         "channels=1"},
        {{1.05, std::nullopt, false, std::nullopt, 0, 0, 0},  // the application object is gone
         "cpu 1.1%  tab=none  window=occluded  status=nil  buffer=0  callbacks/s=0  channels=0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line.text(), c.expected);
}

TEST(CpuLogLine, DecimalPointDoesNotFollowTheLocale) {
    // The numeric locale is set back to C before the assertion, so a failure cannot leave the
    // German locale set for later tests.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    CpuLogLine line;
    line.cpuPercent = 2.5;
    const std::string text = line.text();
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text.substr(0, 9), "cpu 2.5% ");
}

}  // namespace
}  // namespace hushnow
