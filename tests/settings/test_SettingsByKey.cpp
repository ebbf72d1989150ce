/*
 * Tests for SettingsByKey, which sets a store's value from a key and the text of that value.
 * assign gives back no value when it accepts the text and a message when it refuses it. These
 * tests check three things: every key in keys() reaches the store's file, each kind of setting
 * reads its text as shown, and refused text leaves every setting at its default with no file
 * written. Each case makes its own store with makeSettings, so no value carries over from one case
 * to the next.
 */
#include "app/settings/SettingsByKey.h"
#include "tests/settings/SettingsFixture.h"

#include <string>
#include <vector>

namespace hushnow {
namespace {

using SettingsByKeyTest = SettingsFixture;

TEST_F(SettingsByKeyTest, EveryKeyAssignsTheSettingStoredUnderIt) {
    // Whatever kind a key is, one of these texts suits it; the file must then
    // hold that very key, so the table can never drift from the store's keys.
    const std::vector<std::string> candidates = {"1", "peak", "voice", "flat", "square", "relative"};
    // keys() is the whole table, so a key that none of the candidates can assign fails here, under
    // its own trace.
    const auto keys = SettingsByKey::keys();
    for (std::string_view key : keys) {
        SCOPED_TRACE(std::string(key));
        const auto s = makeSettings();
        bool assigned = false;
        // An empty optional from assign means the text was accepted, so the first candidate that
        // returns no message is the one that suits the key.
        for (const std::string& text : candidates)
            if (!SettingsByKey::assign(*s, key, text)) {
                assigned = true;
                break;
            }
        ASSERT_TRUE(assigned);
        // Flushing writes the file, so storedJson can then show the key that the assignment
        // touched.
        s->flush();
        EXPECT_TRUE(storedJson().contains(std::string(key)));
        EXPECT_TRUE(SettingsByKey::isKnown(key));
    }
}

TEST_F(SettingsByKeyTest, TextIsReadByTheSettingsKind) {
    const auto s = makeSettings();
    EXPECT_EQ(SettingsByKey::assign(*s, "detector.thresholdDb", "-30.5"), std::nullopt);
    EXPECT_EQ(s->thresholdDb(), -30.5);
    // A leading plus sign is accepted, so +3 reads as 3.
    EXPECT_EQ(SettingsByKey::assign(*s, "detector.makeupGainDb", "+3"), std::nullopt);
    EXPECT_EQ(s->makeupGainDb(), 3);
    // A whole-number setting takes 48.0 because it has no fractional part; 12.5 is refused in the
    // next test.
    EXPECT_EQ(SettingsByKey::assign(*s, "sidechain.slopeDbPerOctave", "48.0"), std::nullopt);
    EXPECT_EQ(s->sidechainSlope(), 48);
    EXPECT_EQ(SettingsByKey::assign(*s, "detector.autoMakeup", "true"), std::nullopt);
    EXPECT_TRUE(s->autoMakeup());
    EXPECT_EQ(SettingsByKey::assign(*s, "app.triggerAction", "0"), std::nullopt);
    EXPECT_FALSE(s->showSign());
    EXPECT_EQ(SettingsByKey::assign(*s, "detector.mode", "peak"), std::nullopt);
    EXPECT_EQ(s->mode(), DetectorMode::peak);
    EXPECT_EQ(SettingsByKey::assign(*s, "input.weighting", "flat"), std::nullopt);
    EXPECT_EQ(s->weighting(), LevelWeighting::flat);
    EXPECT_EQ(SettingsByKey::assign(*s, "audio.outputDevice", "speakers"), std::nullopt);
    EXPECT_EQ(s->outputDeviceUID(), QStringLiteral("speakers"));
    EXPECT_EQ(SettingsByKey::assign(*s, "audio.outputDevice", ""), std::nullopt);  // empty clears it
    EXPECT_EQ(s->outputDeviceUID(), std::nullopt);
    EXPECT_EQ(SettingsByKey::assign(*s, "overlay.message", "Quiet, please"), std::nullopt);
    EXPECT_EQ(s->overlayMessage(), QStringLiteral("Quiet, please"));
}

TEST_F(SettingsByKeyTest, TextOfTheWrongKindChangesNothingAndSaysWhy) {
    struct Case {
        const char* key;
        const char* text;
        const char* message;
    };
    // Each message is compared in full, so its wording is tested too. nan and the out-of-range
    // 1e999 are refused as numbers. 3000000000 is past the largest 32-bit int. Enum names must
    // match case exactly, and a near-miss key is reported as unknown.
    const Case cases[] = {
        {"detector.thresholdDb", "loud", "detector.thresholdDb takes a number, not \"loud\""},
        {"detector.thresholdDb", "", "detector.thresholdDb takes a number, not \"\""},
        {"detector.thresholdDb", "-30dB", "detector.thresholdDb takes a number, not \"-30dB\""},
        {"detector.thresholdDb", "nan", "detector.thresholdDb takes a number, not \"nan\""},
        {"detector.thresholdDb", "1e999", "detector.thresholdDb takes a number, not \"1e999\""},
        {"sidechain.slopeDbPerOctave", "12.5", "sidechain.slopeDbPerOctave takes a whole number, not \"12.5\""},
        {"input.channel", "3000000000", "input.channel takes a whole number, not \"3000000000\""},
        {"detector.autoMakeup", "yes", "detector.autoMakeup takes true, false, 1 or 0, not \"yes\""},
        {"detector.mode", "RMS", "detector.mode takes one of peak, rms, not \"RMS\""},
        {"sidechain.mode", "band", "sidechain.mode takes one of off, voice, custom, trained, not \"band\""},
        {"detector.threshold", "-30", "unknown setting \"detector.threshold\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        const auto s = makeSettings();
        EXPECT_EQ(SettingsByKey::assign(*s, c.key, c.text), std::string(c.message));
        // These are the defaults of every setting a case tries to change, so any partial
        // assignment would show up here.
        EXPECT_EQ(s->thresholdDb(), -28);
        EXPECT_EQ(s->sidechainSlope(), 12);
        EXPECT_EQ(s->inputChannel(), -1);
        EXPECT_FALSE(s->autoMakeup());
        EXPECT_EQ(s->mode(), DetectorMode::rms);
        EXPECT_EQ(s->detectionFilterMode(), DetectionFilterMode::off);
        EXPECT_FALSE(QFile::exists(settingsFile()));  // nothing was written
    }
}

}  // namespace
}  // namespace hushnow
