/*
 * Tests how settings shape the level text. One part is whether the display is relative to the
 * threshold. The other is what LevelReadout prints for a level, for the room to the threshold, and
 * for the distance over it. Every case sets calibration, SPL offset, display mode and threshold on
 * one shared store before formatting, so no case depends on the one before it.
 */
#include "app/audio/LevelReadout.h"
#include "tests/settings/SettingsFixture.h"

#include <vector>

namespace hushnow {
namespace {

using SettingsDisplayTest = SettingsFixture;

TEST_F(SettingsDisplayTest, RelativeDisplayFollowsTheModeAndCalibration) {
    struct Case {
        LevelDisplayMode mode;
        bool calibrated;
        bool relative;
    };
    // Automatic mode is relative only while uncalibrated; absolute mode never is, and relative
    // mode always is.
    const Case cases[] = {
        {LevelDisplayMode::automatic, false, true}, {LevelDisplayMode::automatic, true, false},
        {LevelDisplayMode::absolute, false, false}, {LevelDisplayMode::absolute, true, false},
        {LevelDisplayMode::relative, false, true},  {LevelDisplayMode::relative, true, true},
    };
    const auto s = makeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.mode)) + (c.calibrated ? " calibrated" : ""));
        s->setLevelDisplay(c.mode);
        s->setIsCalibrated(c.calibrated);
        EXPECT_EQ(s->usesRelativeDisplay(), c.relative);
    }
}

// One formatting case: the four settings applied before format is called, and the exact text it
// must give.
struct DisplayCase {
    bool calibrated;
    double splOffsetDb;
    LevelDisplayMode mode;
    double thresholdDb;
    std::function<QString(const Settings&)> format;
    const char* expected;
};

TEST_F(SettingsDisplayTest, FormatsLevelsForTheUser) {
    using M = LevelDisplayMode;
    // Each helper returns a formatter that reads the store only when it is called, so it uses the
    // settings applied in the loop.
    const auto level = [](double db, bool unit) {
        return [=](const Settings& s) {
            return LevelReadout::level(db, s).text((unit ? LevelReadout::Form::withUnit : LevelReadout::Form::bare));
        };
    };
    const auto room = [](double db, bool shortForm) {
        return [=](const Settings& s) {
            return LevelReadout::room(db, s).text(shortForm ? LevelReadout::Form::compact
                                                            : LevelReadout::Form::withUnit);
        };
    };
    const auto overBy = [](double db) {
        return [=](const Settings& s) { return LevelReadout::overByText(db, s.thresholdDb()); };
    };
    // Over-by is the level minus the threshold in dBFS, even when calibrated: -40.5 - (-28) =
    // -12.5. A calibrated level adds the offset and rounds: -40 + 94 = 54. Levels at -119 and
    // below print --, yet -118.96 still prints -119.0. Room is the level minus the threshold:
    // -30.44 - (-28) = -2.44, shown as -2.4. Zero counts as over, and the compact form drops the
    // decimals and the dB.
    const std::vector<DisplayCase> cases = {
        {false, 0, M::automatic, -28, overBy(-40.5), "over by -12.5 dB"},
        {true, 94, M::automatic, -28, overBy(-20), "over by +8.0 dB"},
        // Paused or silent: no level, so no distance either.
        {false, 0, M::automatic, -28, overBy(-120), "over by --"},
        {false, 0, M::automatic, -28, overBy(-150), "over by --"},
        {false, 0, M::automatic, -28, level(-119, true), "--"},
        {false, 0, M::automatic, -28, level(-150, false), "--"},
        {false, 0, M::automatic, -28, level(-118.96, true), "-119.0 dBFS"},
        {false, 0, M::automatic, -28, level(-40, false), "-40.0"},
        {true, 94, M::automatic, -28, level(-40, true), "54 dB SPL"},
        {true, 94, M::automatic, -28, level(-40, false), "54"},
        {true, 94, M::automatic, -28, level(-119, true), "--"},
        {false, 0, M::automatic, -28, room(-25, true), "+3 over"},
        {false, 0, M::automatic, -28, room(-30.44, false), "-2.4 dB under"},
        {false, 0, M::automatic, -28, room(-28, false), "+0.0 dB over"},
        {false, 0, M::automatic, -28, room(-28, true), "+0 over"},
        {false, 0, M::automatic, -28, room(-31, true), "-3 under"},
        {false, 0, M::automatic, -28, room(-119, true), "--"},
        {false, 0, M::relative, -20, room(-12.5, false), "+7.5 dB over"},
        {false, 0, M::absolute, -28, room(-25, true), "-25.0 dBFS"},
        {true, 94, M::automatic, -28, room(-40, true), "54 dB SPL"},
        {true, 94, M::relative, -28, room(-40, true), "-12 under"},
    };
    const auto s = makeSettings();
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.expected);
        s->setIsCalibrated(c.calibrated);
        s->setSplOffsetDb(c.splOffsetDb);
        s->setLevelDisplay(c.mode);
        s->setThresholdDb(c.thresholdDb);
        EXPECT_EQ(c.format(*s).toStdString(), c.expected);
    }
}

// When calibrated in automatic mode, the compact room text is the full SPL level. For example,
// -60.2 + 100.4 = 40.2, and -119 gives -- on both sides.
TEST_F(SettingsDisplayTest, CalibratedAutoRoomLevelIsTheAbsoluteLevelWithUnit) {
    const auto s = makeSettings();
    s->setIsCalibrated(true);
    s->setSplOffsetDb(100.4);
    for (double db : {-119.0, -60.2, -0.5})
        EXPECT_EQ(LevelReadout::room(db, *s).text(LevelReadout::Form::compact),
                  LevelReadout::level(db, *s).text(LevelReadout::Form::withUnit))
            << db;
}

}  // namespace
}  // namespace hushnow
