/*
 * Tests RetentionSync, which ties the history-retention setting in Settings to the retention a
 * LessonStore keeps in its history file. The parameterised test first writes a choice into the
 * file with a bare LessonStore. It then opens Settings, a store and a sync over the same XDG home
 * and checks that the file's choice is carried into the setting once. It also checks that later
 * changes to the file no longer win. The last test checks that changes flow both ways without
 * echoing back.
 */
#include "app/history/LessonStore.h"
#include "app/history/RetentionSync.h"
#include "app/settings/Settings.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

class RetentionSyncTest : public TemporaryXdgHome {
protected:
    void SetUp() override {
        // ensure() runs before the fixture's own setup, so a Qt application exists before any
        // store or settings in the test is made.
        test::TestApplication::ensure();
        TemporaryXdgHome::SetUp();
    }
    std::unique_ptr<Settings> makeSettings() { return std::make_unique<Settings>(filePath("settings.json")); }
};

// A retention chosen in the history file before the setting existed.
struct CarriedOver {
    const char* name;
    // Two layers: an empty outer optional means the file never recorded a choice, while an empty
    // inner one means the file chose to keep history forever.
    std::optional<std::optional<int>> inFile;  // none: never chosen
    // Expected setting after the carry-over; 0 stands for keeping forever, as the Forever case
    // shows with a setting of 0 and a store retention of nullopt.
    int setting;
};

class RetentionCarryOverTest : public RetentionSyncTest, public ::testing::WithParamInterface<CarriedOver> {};

TEST_P(RetentionCarryOverTest, TheFilesChoiceBecomesTheSettingOnce) {
    {
        // This scope only writes the file's choice; the store is destroyed at the closing brace,
        // before any Settings exists.
        LessonStore store;
        if (GetParam().inFile) store.setRetentionDays(*GetParam().inFile);
    }
    {
        auto settings = makeSettings();
        LessonStore store;
        RetentionSync sync(*settings, store);
        EXPECT_EQ(settings->historyRetentionDays(), GetParam().setting);
        // A setting of 0 must show in the store as no limit (nullopt), and any positive count as
        // that many days; for example, NeverChosen expects 90 days in both.
        EXPECT_EQ(store.retentionDays(),
                  GetParam().setting > 0 ? std::optional<int>(GetParam().setting) : std::nullopt);
        settings->setHistoryRetentionDays(365);
        EXPECT_EQ(store.retentionDays(), 365);
    }
    // Once carried over, the setting leads: an older HushNow changing the
    // file's choice meanwhile does not override it.
    {
        // A store on its own moves the file to 30 days after the carry-over has already happened.
        LessonStore store;
        store.setRetentionDays(30);
    }
    auto settings = makeSettings();
    LessonStore store;
    RetentionSync sync(*settings, store);
    EXPECT_EQ(settings->historyRetentionDays(), 365);
    EXPECT_EQ(store.retentionDays(), 365);
}

INSTANTIATE_TEST_SUITE_P(Files, RetentionCarryOverTest,
                         ::testing::Values(CarriedOver{"NeverChosen", std::nullopt, 90},
                                           CarriedOver{"ThirtyDays", std::optional<int>(30), 30},
                                           CarriedOver{"Forever", std::optional<int>(), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The History tab changes the store, Settings → General the setting: each follows the other.
TEST_F(RetentionSyncTest, TheStoreAndTheSettingFollowEachOther) {
    auto settings = makeSettings();
    LessonStore store;
    RetentionSync sync(*settings, store);
    int storeChanges = 0;
    // Counts the store's retentionChanged signals, so a loop between store and setting would show
    // up as extra changes.
    QObject::connect(&store, &LessonStore::retentionChanged, [&] { ++storeChanges; });

    store.setRetentionDays(std::nullopt);
    EXPECT_EQ(settings->historyRetentionDays(), 0);
    settings->setHistoryRetentionDays(30);
    EXPECT_EQ(store.retentionDays(), 30);
    // One change comes from setRetentionDays and one from the setting pushing 30 into the store; a
    // third would mean the sync wrote back what it had just received.
    EXPECT_EQ(storeChanges, 2) << "no echo back and forth";
}

}  // namespace
}  // namespace hushnow
