/*
 * Tests how Settings applies a detector preset, when its values still count as matching that
 * preset, and what a detector reset keeps. The tests also check how an unknown preset id is named
 * and how automatic makeup gain follows threshold, ratio and knee. Each test builds its own store
 * through the fixture's makeSettings and reads the written file back with storedJson.
 */
#include "tests/settings/SettingsFixture.h"

#include <vector>

namespace hushnow {
namespace {

using SettingsPresetsTest = SettingsFixture;

// Looks a preset up by its id; an unknown id is reported as a test failure that names it.
const Preset& preset(std::string_view id) {
    const Preset* found = Preset::find(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

// Makeup gain, sidechain corners and weighting are set first, so the test can see that apply
// leaves settings outside the preset untouched.
TEST_F(SettingsPresetsTest, ApplySetsTheDetectorInOrderAndLeavesTheRest) {
    const auto s = makeSettings();
    s->setMakeupGainDb(7);
    s->setSidechainHighpassHz(120);
    s->setSidechainSlope(24);
    s->setWeighting(LevelWeighting::flat);

    std::vector<std::string> order;
    QObject::connect(s.get(), &Settings::showSignChanged, [&] { order.push_back("showSign"); });
    QObject::connect(s.get(), &Settings::modeChanged, [&] { order.push_back("mode"); });
    QObject::connect(s.get(), &Settings::thresholdDbChanged, [&] { order.push_back("thresholdDb"); });
    QObject::connect(s.get(), &Settings::ratioChanged, [&] { order.push_back("ratio"); });
    QObject::connect(s.get(), &Settings::kneeDbChanged, [&] { order.push_back("kneeDb"); });
    QObject::connect(s.get(), &Settings::attackMsChanged, [&] { order.push_back("attackMs"); });
    QObject::connect(s.get(), &Settings::releaseMsChanged, [&] { order.push_back("releaseMs"); });
    QObject::connect(s.get(), &Settings::rmsWindowMsChanged, [&] { order.push_back("rmsWindowMs"); });
    QObject::connect(s.get(), &Settings::holdOnMsChanged, [&] { order.push_back("holdOnMs"); });
    QObject::connect(s.get(), &Settings::holdOffMsChanged, [&] { order.push_back("holdOffMs"); });
    QObject::connect(s.get(), &Settings::detectionFilterModeChanged, [&] { order.push_back("filter"); });
    QObject::connect(s.get(), &Settings::autoMakeupChanged, [&] { order.push_back("autoMakeup"); });
    QObject::connect(s.get(), &Settings::activePresetIDChanged, [&] { order.push_back("activePresetID"); });
    int announced = 0;
    QObject::connect(s.get(), &Settings::aboutToChange, [&] { ++announced; });

    // Every preset value differs from what was set before, so each property emits its change
    // signal once, and the recorded order is the order apply assigns them.
    s->apply(preset("fastcomp"));

    EXPECT_EQ(order, (std::vector<std::string>{"showSign", "mode", "thresholdDb", "ratio", "kneeDb", "attackMs",
                                               "releaseMs", "rmsWindowMs", "holdOnMs", "holdOffMs", "filter",
                                               "autoMakeup", "activePresetID"}));
    // aboutToChange fires once for each of the 13 changes recorded above.
    EXPECT_EQ(announced, 13);
    EXPECT_FALSE(s->showSign());
    EXPECT_EQ(s->mode(), DetectorMode::peak);
    EXPECT_EQ(s->thresholdDb(), -30);
    EXPECT_EQ(s->ratio(), 10);
    EXPECT_EQ(s->kneeDb(), 0);
    EXPECT_EQ(s->attackMs(), 1);
    EXPECT_EQ(s->releaseMs(), 50);
    EXPECT_EQ(s->rmsWindowMs(), 50);
    EXPECT_EQ(s->holdOnMs(), 0);
    EXPECT_EQ(s->holdOffMs(), 0);
    EXPECT_EQ(s->detectionFilterMode(), DetectionFilterMode::off);
    EXPECT_TRUE(s->autoMakeup());
    EXPECT_EQ(s->activePresetID(), QStringLiteral("fastcomp"));
    // These four keep the values set before apply.
    EXPECT_EQ(s->makeupGainDb(), 7);
    EXPECT_EQ(s->sidechainHighpassHz(), 120);
    EXPECT_EQ(s->sidechainSlope(), 24);
    EXPECT_EQ(s->weighting(), LevelWeighting::flat);
    EXPECT_TRUE(s->matchesActivePreset());
    EXPECT_EQ(s->activePresetName(), QStringLiteral("Fast compression"));
    // Persisted like any assignment.
    EXPECT_EQ(storedJson()["app.activePreset"], "fastcomp");
    EXPECT_EQ(storedJson()["detector.ratio"], 10.0);
}

// Makeup gain and sidechain corners are outside the comparison, so changing them keeps the match.
TEST_F(SettingsPresetsTest, MatchIgnoresMakeupAndCornersAndAllowsLessThanOneHundredth) {
    const auto s = makeSettings();
    s->apply(preset("chatter"));
    s->setMakeupGainDb(12);
    s->setSidechainHighpassHz(80);
    s->setSidechainLowpassHz(8000);
    s->setSidechainSlope(48);
    EXPECT_TRUE(s->matchesActivePreset());

    // An offset of 0.005 dB from -28 still matches and 0.01 does not, so the threshold tolerance
    // lies below one hundredth.
    s->setThresholdDb(-28 + 0.005);
    EXPECT_TRUE(s->matchesActivePreset());
    s->setThresholdDb(-28 + 0.01);
    EXPECT_FALSE(s->matchesActivePreset());
    s->setThresholdDb(-28);
    EXPECT_TRUE(s->matchesActivePreset());

    // Each compared setting on its own breaks the match.
    const std::vector<std::pair<std::string, std::function<void(Settings&)>>> breakers = {
        {"showSign", [](Settings& x) { x.setShowSign(false); }},
        {"mode", [](Settings& x) { x.setMode(DetectorMode::peak); }},
        {"filter", [](Settings& x) { x.setDetectionFilterMode(DetectionFilterMode::custom); }},
        {"autoMakeup", [](Settings& x) { x.setAutoMakeup(true); }},
        {"ratio", [](Settings& x) { x.setRatio(4.02); }},
        {"kneeDb", [](Settings& x) { x.setKneeDb(5.9); }},
        {"attackMs", [](Settings& x) { x.setAttackMs(51); }},
        {"releaseMs", [](Settings& x) { x.setReleaseMs(601); }},
        {"rmsWindowMs", [](Settings& x) { x.setRmsWindowMs(299); }},
        {"holdOnMs", [](Settings& x) { x.setHoldOnMs(801); }},
        {"holdOffMs", [](Settings& x) { x.setHoldOffMs(2499); }},
    };
    // Each change starts from a freshly applied preset, so only that one setting differs when the
    // match is checked.
    for (const auto& [name, change] : breakers) {
        SCOPED_TRACE(name);
        s->apply(preset("chatter"));
        change(*s);
        EXPECT_FALSE(s->matchesActivePreset());
    }
}

// Values outside the preset are changed and showSign is turned off, to see which of them the reset
// restores.
TEST_F(SettingsPresetsTest, ResetRestoresDetectorDefaultsButKeepsThePresetName) {
    const auto s = makeSettings();
    s->apply(preset("chatter"));
    s->setMakeupGainDb(5);
    s->setSidechainLowpassHz(9000);
    s->setSidechainSlope(36);
    s->setWeighting(LevelWeighting::flat);
    s->setShowSign(false);

    s->resetDetectorDefaults();

    EXPECT_EQ(s->mode(), DetectorMode::rms);
    EXPECT_EQ(s->thresholdDb(), -28);
    EXPECT_EQ(s->makeupGainDb(), 0);
    EXPECT_EQ(s->detectionFilterMode(), DetectionFilterMode::off);
    EXPECT_EQ(s->sidechainLowpassHz(), 3500);
    EXPECT_EQ(s->sidechainSlope(), 12);
    EXPECT_EQ(s->holdOffMs(), 2500);
    // showSign and weighting keep the user's values; the reset does not cover them.
    EXPECT_FALSE(s->showSign());
    EXPECT_EQ(s->weighting(), LevelWeighting::flat);
    EXPECT_EQ(s->activePresetName(), QStringLiteral("Chatter watch"));
    EXPECT_FALSE(s->matchesActivePreset());  // the reset turned the voice filter off
}

// A fresh store has no active preset and reads as Custom. An id that differs from "chatter" only
// in case is treated as unknown in the same way.
TEST_F(SettingsPresetsTest, UnknownOrAbsentActivePresetIsCustom) {
    const auto s = makeSettings();
    EXPECT_EQ(s->activePresetName(), QStringLiteral("Custom"));
    EXPECT_FALSE(s->matchesActivePreset());
    s->setActivePresetID(QStringLiteral("Chatter"));
    EXPECT_EQ(s->activePresetName(), QStringLiteral("Custom"));
    EXPECT_FALSE(s->matchesActivePreset());
}

TEST_F(SettingsPresetsTest, AutomaticMakeupIsTheReductionOfAFullScaleInput) {
    const auto s = makeSettings();
    EXPECT_DOUBLE_EQ(s->automaticMakeupDb(), 21);  // (0 - -28) x (1 - 1/4), far above the knee
    // With threshold -2 and a 6 dB knee, the knee spans -5 to 1 dBFS, so a 0 dBFS input falls
    // inside it.
    s->setThresholdDb(-2);
    s->setRatio(2);
    s->setKneeDb(6);
    // 0 dBFS is inside the 6 dB knee around -2: (1 - 1/2) x (2 + 3)^2 / (2 x 6).
    EXPECT_DOUBLE_EQ(s->automaticMakeupDb(), 25.0 / 24);
}

}  // namespace
}  // namespace hushnow
