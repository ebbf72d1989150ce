/*
 * Checks LevelHistory, a fixed-capacity ring of level samples in which append overwrites the
 * oldest sample and snapshot returns the samples from oldest to newest. The tests number each
 * sample through its detectorDb field so that order can be read back. They cover wrapping, clear
 * and a capacity below one.
 */
#include "dsp/LevelHistory.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

// A sample numbered n, so order can be read back from detectorDb.
LevelHistorySample numbered(int n) { return {static_cast<float>(n), -50.0f, -40.0f, -30.0f, n % 2 == 0, -45.0f}; }

// Reads each sample's number back from detectorDb, in snapshot order.
std::vector<int> numbers(const std::vector<LevelHistorySample>& samples) {
    std::vector<int> result;
    for (const auto& s : samples) result.push_back(static_cast<int>(s.detectorDb));
    return result;
}

std::vector<int> range(int first, int last) {
    std::vector<int> result;
    for (int n = first; n <= last; ++n) result.push_back(n);
    return result;
}

TEST(LevelHistory, FillerIsSilenceUnderTheDefaultThreshold) {
    const auto f = LevelHistorySample::filler();
    EXPECT_EQ(f, (LevelHistorySample{-120, -120, -120, -30, false, -120}));
}

// 450 slots over 15 seconds is 30 samples a second.
TEST(LevelHistory, MonitorHistorySpansFifteenSecondsAndStartsEmpty) {
    LevelHistory history(LevelHistory::monitorCapacity);
    EXPECT_EQ(history.capacity(), 450);
    EXPECT_DOUBLE_EQ(history.duration(), 15.0);
    EXPECT_TRUE(history.snapshot().empty());
}

TEST(LevelHistory, SnapshotIsOldestFirstBeforeAndAfterWrapping) {
    // With capacity 450, 452 appends overwrite samples 1 and 2, and 1000 appends keep only the
    // last 450, numbers 551 to 1000.
    struct Case {
        int appends;
        std::vector<int> expected;
    };
    for (const Case& c :
         {Case{3, range(1, 3)}, Case{450, range(1, 450)}, Case{452, range(3, 452)}, Case{1000, range(551, 1000)}}) {
        LevelHistory history(450);
        for (int n = 1; n <= c.appends; ++n) history.append(numbered(n));
        EXPECT_EQ(numbers(history.snapshot()), c.expected) << c.appends << " appends";
    }
}

TEST(LevelHistory, SnapshotKeepsEveryField) {
    LevelHistory history(4);
    const LevelHistorySample s{-12.5f, -10.25f, -3.0f, -28.0f, true, -14.75f};
    history.append(s);
    ASSERT_EQ(history.snapshot().size(), 1u);
    EXPECT_EQ(history.snapshot()[0], s);
}

// Clear must also reset the write position. After it, one append gives a one-sample snapshot, and
// six appends into the ring of 5 drop sample 100.
TEST(LevelHistory, ClearAfterWrappingStartsOverFromSlotZero) {
    LevelHistory history(5);
    for (int n = 1; n <= 7; ++n) history.append(numbered(n));
    history.clear();
    EXPECT_TRUE(history.snapshot().empty());

    history.append(numbered(100));
    EXPECT_EQ(numbers(history.snapshot()), std::vector<int>{100});
    for (int n = 101; n <= 105; ++n) history.append(numbered(n));
    EXPECT_EQ(numbers(history.snapshot()), range(101, 105));
}

// A capacity of 0 holds one slot, so each append replaces the previous sample.
TEST(LevelHistory, CapacityBelowOneIsTakenAsOne) {
    LevelHistory history(0);
    EXPECT_EQ(history.capacity(), 1);
    history.append(numbered(1));
    history.append(numbered(2));
    EXPECT_EQ(numbers(history.snapshot()), std::vector<int>{2});
}

}  // namespace
}  // namespace hushnow
