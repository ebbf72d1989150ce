/*
 * Checks the built-in preset table: every field of each entry in order, the group list and
 * per-group lookups, lookup by id, and that equality and std::hash<Preset> cover every field
 * consistently.
 */
#include "dsp/Preset.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace hushnow {
namespace {

// Collects ids in the order given, so the comparisons also check order.
std::vector<std::string> ids(const std::vector<Preset>& presets) {
    std::vector<std::string> result;
    for (const auto& p : presets) result.push_back(p.id);
    return result;
}

TEST(Preset, BuiltInTableInOrder) {
    using enum DetectorMode;
    using F = DetectionFilterMode;
    // One row per preset, with fields in the order they are compared below. detail is left out and
    // only checked to be non-empty, apart from one entry that is checked in full at the end.
    struct Row {
        const char *id, *name, *group;
        bool showSign;
        DetectorMode mode;
        double thresholdDb, ratio, kneeDb, attackMs, releaseMs, rmsWindowMs, holdOnMs, holdOffMs;
        DetectionFilterMode filter;
        bool autoMakeup;
    };
    // showSign is set only for the Classroom presets, and hold times are non-zero only there.
    const Row rows[] = {
        {"chatter", "Chatter watch", "Classroom", true, rms, -28, 4, 6, 50, 600, 300, 800, 2500, F::voice, false},
        {"strict", "Strict silence", "Classroom", true, rms, -38, 8, 2, 20, 400, 150, 300, 1500, F::voice, false},
        {"labwork", "Lab work", "Classroom", true, rms, -18, 3, 10, 120, 1200, 500, 2000, 4000, F::voice, false},
        {"slowcomp", "Slow compression", "Teaching", false, rms, -30, 4, 6, 300, 2000, 500, 0, 0, F::off, true},
        {"fastcomp", "Fast compression", "Teaching", false, peak, -30, 10, 0, 1, 50, 50, 0, 0, F::off, true},
        {"crest", "Peak against RMS", "Teaching", false, peak, -24, 4, 0, 10, 300, 300, 0, 0, F::off, false},
        {"sidechain", "Sidechain demo", "Teaching", false, rms, -32, 4, 6, 30, 400, 200, 0, 0, F::voice, false},
        {"controlroom", "Control room", "Studio", false, rms, -20, 2, 12, 200, 1500, 600, 0, 0, F::off, false},
    };
    const auto& table = Preset::builtIn();
    // Stops before indexing if the counts differ, since rows[i] would otherwise run past its end.
    ASSERT_EQ(table.size(), std::size(rows));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Preset& p = table[i];
        const Row& r = rows[i];
        SCOPED_TRACE(r.id);
        EXPECT_EQ(p.id, r.id);
        EXPECT_EQ(p.name, r.name);
        EXPECT_EQ(p.group, r.group);
        EXPECT_FALSE(p.detail.empty());
        EXPECT_EQ(p.showSign, r.showSign);
        EXPECT_EQ(p.mode, r.mode);
        EXPECT_EQ(p.thresholdDb, r.thresholdDb);
        EXPECT_EQ(p.ratio, r.ratio);
        EXPECT_EQ(p.kneeDb, r.kneeDb);
        EXPECT_EQ(p.attackMs, r.attackMs);
        EXPECT_EQ(p.releaseMs, r.releaseMs);
        EXPECT_EQ(p.rmsWindowMs, r.rmsWindowMs);
        EXPECT_EQ(p.holdOnMs, r.holdOnMs);
        EXPECT_EQ(p.holdOffMs, r.holdOffMs);
        EXPECT_EQ(p.filter, r.filter);
        EXPECT_EQ(p.autoMakeup, r.autoMakeup);
    }
    EXPECT_EQ(Preset::find("chatter")->detail,
              "Ignores a dropped book, catches sustained talking. The everyday setting.");
}

// Each group is listed once, in the order its presets first appear in the table.
TEST(Preset, GroupsFollowTheTableOrder) {
    EXPECT_EQ(Preset::groups(), (std::vector<std::string>{"Classroom", "Teaching", "Studio"}));
}

// Matching is exact and case-sensitive: "teaching" and the empty string find nothing.
TEST(Preset, InGroupMatchesExactlyAndKeepsTableOrder) {
    struct Case {
        const char* group;
        std::vector<std::string> ids;
    };
    for (const Case& c : {Case{"Classroom", {"chatter", "strict", "labwork"}},
                          Case{"Teaching", {"slowcomp", "fastcomp", "crest", "sidechain"}},
                          Case{"Studio", {"controlroom"}}, Case{"teaching", {}}, Case{"", {}}})
        EXPECT_EQ(ids(Preset::inGroup(c.group)), c.ids) << '"' << c.group << '"';
}

// find returns the address of the table entry itself, and nullptr for an id that differs only in
// case or is empty.
TEST(Preset, IdsAreUniqueAndFindReturnsTheTableEntry) {
    std::set<std::string> seen;
    for (const auto& p : Preset::builtIn()) {
        EXPECT_TRUE(seen.insert(p.id).second) << p.id;
        EXPECT_EQ(Preset::find(p.id), &p);
    }
    EXPECT_EQ(Preset::find("Chatter"), nullptr);
    EXPECT_EQ(Preset::find(""), nullptr);
}

// Changing any single one of the sixteen fields must make a copy unequal, and equal copies must
// hash alike.
TEST(Preset, EqualityCoversEveryFieldAndHashAgreesWithIt) {
    const Preset base = Preset::builtIn().front();
    const std::hash<Preset> hash;
    Preset copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(hash(copy), hash(base));

    // Each lambda alters one field, and the index in a failure message names which one.
    const std::vector<std::function<void(Preset&)>> changes = {
        [](Preset& p) { p.id += "x"; },
        [](Preset& p) { p.name += "x"; },
        [](Preset& p) { p.group += "x"; },
        [](Preset& p) { p.detail += "x"; },
        [](Preset& p) { p.showSign = !p.showSign; },
        [](Preset& p) { p.mode = DetectorMode::peak; },
        [](Preset& p) { p.thresholdDb += 1; },
        [](Preset& p) { p.ratio += 1; },
        [](Preset& p) { p.kneeDb += 1; },
        [](Preset& p) { p.attackMs += 1; },
        [](Preset& p) { p.releaseMs += 1; },
        [](Preset& p) { p.rmsWindowMs += 1; },
        [](Preset& p) { p.holdOnMs += 1; },
        [](Preset& p) { p.holdOffMs += 1; },
        [](Preset& p) { p.filter = DetectionFilterMode::off; },
        [](Preset& p) { p.autoMakeup = !p.autoMakeup; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Preset changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "field " << i;
    }

    // Equal values that differ in their bits still hash alike.
    Preset plusZero = *Preset::find("slowcomp");
    Preset minusZero = plusZero;
    minusZero.holdOnMs = -0.0;
    ASSERT_EQ(plusZero, minusZero);
    EXPECT_EQ(hash(plusZero), hash(minusZero));
}

}  // namespace
}  // namespace hushnow
