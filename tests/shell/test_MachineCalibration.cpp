/*
 * Checks that the machine-calibration launch switch takes a reference level in dB SPL and that
 * MachineCalibration writes it into a managed JSON file shared by every account. The switch cases
 * run through LaunchOptions::parse. The file cases use a temporary XDG home, so writeManaged and
 * managedFile only touch paths under the fixture's root or the environment set here. After
 * writing, the file is loaded as the system layer of a Settings object, so the offset reaches a
 * level readout.
 */
#include "app/audio/LevelReadout.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsLayer.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/MachineCalibration.h"
#include "tests/support/TemporaryXdgHome.h"

#include <nlohmann/json.hpp>

#include <QFileInfo>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

struct SwitchCase {
    QStringList arguments;
    std::optional<double> reference;
    bool error;
};

// The error flag is the only thing the cases pin for rejected input. A value is refused when it is
// missing, not a number, negative, 200 or NaN.
TEST(CalibrateMachineSwitch, TakesAReferenceLevelInDbSpl) {
    const SwitchCase cases[] = {
        {{"hushnow", "--calibrate-machine", "94"}, 94, false},
        {{"hushnow", "--calibrate-machine", "73.5", "--listen"}, 73.5, false},
        {{"hushnow", "--calibrate-machine"}, std::nullopt, true},
        {{"hushnow", "--calibrate-machine", "loud"}, std::nullopt, true},
        {{"hushnow", "--calibrate-machine", "-20"}, std::nullopt, true},  // a dBFS figure by mistake
        {{"hushnow", "--calibrate-machine", "200"}, std::nullopt, true},
        {{"hushnow", "--calibrate-machine", "nan"}, std::nullopt, true},
        {{"hushnow", "--listen"}, std::nullopt, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const LaunchOptions::Parsed parsed = LaunchOptions::parse(c.arguments);
        EXPECT_EQ(parsed.error.has_value(), c.error);
        if (!c.error) {
            // The options are compared only when parsing succeeded. A run without the switch
            // leaves calibrateMachine empty.
            EXPECT_EQ(parsed.options.calibrateMachine, c.reference);
        }
    }
}

using MachineCalibrationTest = TemporaryXdgHome;

TEST_F(MachineCalibrationTest, WritesTheOffsetForEveryAccountAndKeepsTheOtherManagedKeys) {
    const QString file = filePath("etc/xdg/HushNow/managed.json");
    writeFile(file, R"({"detector.thresholdDb": -30, "input.splOffsetDb": 12})");
    // Returns an empty optional on success and an error text otherwise.
    ASSERT_EQ(MachineCalibration::writeManaged(file, 101.26), std::nullopt);
    const nlohmann::json written = nlohmann::json::parse(readFile(file).toStdString());
    EXPECT_EQ(written.at("detector.thresholdDb"), -30);
    // The offset 101.26 comes back as 101.3, so the stored figure is rounded to a tenth of a dB.
    EXPECT_DOUBLE_EQ(written.at("input.splOffsetDb").get<double>(), 101.3);
    EXPECT_EQ(written.at("input.isCalibrated"), true);
    // Other accounts must be able to read the file, or their settings would not see the
    // calibration.
    EXPECT_EQ(QFileInfo(file).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);

    // Every account then reads the room in dB SPL and cannot change it.
    Settings settings(filePath("settings.json"), SettingsLayers{SettingsLayer(), SettingsLayer::load({file})});
    EXPECT_TRUE(settings.isCalibrated());
    EXPECT_DOUBLE_EQ(settings.splOffsetDb(), 101.3);
    EXPECT_TRUE(settings.isLocked("input.splOffsetDb"));
    // An input of -40 dBFS plus the 101.3 offset gives 61.3, which is shown whole as "61 dB SPL".
    EXPECT_EQ(LevelReadout::level(-40, settings).text(LevelReadout::Form::withUnit), QStringLiteral("61 dB SPL"));
}

TEST_F(MachineCalibrationTest, NeverOverwritesAFileItCannotRead) {
    const QString file = filePath("etc/xdg/HushNow/managed.json");
    writeFile(file, "{broken");
    const auto error = MachineCalibration::writeManaged(file, 90);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(QStringLiteral("not a JSON object")));
    // The unreadable file is left byte for byte as it was.
    EXPECT_EQ(readFile(file), QByteArray("{broken"));
    // A missing one is made, folder and all.
    const QString fresh = filePath("etc2/xdg/HushNow/managed.json");
    EXPECT_EQ(MachineCalibration::writeManaged(fresh, 90), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

TEST_F(MachineCalibrationTest, TheManagedFileIsTheFirstSystemFolders) {
    qputenv("XDG_CONFIG_DIRS", "/srv/school/xdg:/etc/xdg");
    // The managed file sits in the first entry of the colon-separated XDG_CONFIG_DIRS.
    EXPECT_EQ(MachineCalibration::managedFile(), QStringLiteral("/srv/school/xdg/HushNow/managed.json"));
    qunsetenv("XDG_CONFIG_DIRS");
    // With the variable unset, it falls back to /etc/xdg.
    EXPECT_EQ(MachineCalibration::managedFile(), QStringLiteral("/etc/xdg/HushNow/managed.json"));
}

}  // namespace
}  // namespace hushnow
