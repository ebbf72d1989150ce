/*
 * Runs DeviceWatch and CalibrationWatchdog against the shared PulseAudio test server, which these
 * tests expect to offer a classmic source plus speakers and room sinks. Changes are made with
 * pactl, and each test polls the Qt event loop until the watch reflects them. The
 * default-constructed DeviceWatch connects on its own, and its first list arrives asynchronously.
 * Loading and unloading a null-sink module checks devices that come and go. The watchdog test ties
 * a source volume change to the uncertainty flag and to the readout text.
 */
#include "app/audio/LevelReadout.h"
#include "app/audio/CalibrationWatchdog.h"
#include "app/audio/DeviceWatch.h"
#include "app/settings/Settings.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <chrono>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::SharedPulseServer;
using test::TestApplication;

// The bound for each wait on a server round trip; waitFor returns early once the condition holds.
constexpr auto generously = 10s;

// Linear search by uid; the order of the list does not matter here.
bool listed(const std::vector<AudioInputDevice>& devices, const std::string& uid) {
    return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.uid == uid; });
}

// The module index pactl prints when it loads one.
std::optional<int> loadModule(const QString& arguments) {
    QProcess pactl;
    // Arguments are split on single spaces, so no argument value can itself contain a space.
    pactl.start(QStringLiteral("pactl"), QStringList{QStringLiteral("load-module")} + arguments.split(u' '));
    // Returns nullopt if pactl runs longer than 10 s, exits non-zero, or prints something that is
    // not an integer.
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) return std::nullopt;
    bool ok = false;
    const int index = pactl.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

TEST(DeviceWatchOnServer, TheFirstListArrivesAfterConstructionWithoutWaiting) {
    ASSERT_TRUE(SharedPulseServer::isConfigured());
    TestApplication::ensure();
    DeviceWatch watch;
    // The constructor only started asking; the answer comes through the event loop.
    EXPECT_FALSE(watch.hasListed());
    ASSERT_TRUE(TestApplication::waitFor([&] { return watch.hasListed(); }, generously));
    EXPECT_EQ(watch.serverError(), std::nullopt);
    EXPECT_TRUE(listed(watch.inputs(), "classmic"));
    EXPECT_TRUE(listed(watch.outputs(), "speakers"));
    EXPECT_EQ(watch.defaultInputUid(), "classmic");
    // The sinks' monitors come after every real input, marked with their sink.
    const auto& inputs = watch.inputs();
    // monitorOf is an optional, so this finds the first input that has a sink.
    const auto firstMonitor = std::find_if(inputs.begin(), inputs.end(), [](const auto& d) { return d.monitorOf; });
    ASSERT_NE(firstMonitor, inputs.end());
    // After the first monitor there is no real input, so the monitors form an unbroken tail.
    EXPECT_TRUE(std::none_of(firstMonitor, inputs.end(), [](const auto& d) { return !d.monitorOf; }));
    EXPECT_EQ(watch.input("room.monitor")->monitorOf, "room");
    EXPECT_EQ(watch.input("classmic")->monitorOf, std::nullopt);
}

TEST(DeviceWatchOnServer, ADeviceLoadedAndUnloadedComesAndGoes) {
    ASSERT_TRUE(SharedPulseServer::isConfigured());
    TestApplication::ensure();
    DeviceWatch watch;
    ASSERT_TRUE(TestApplication::waitFor([&] { return watch.hasListed(); }, generously));
    ASSERT_FALSE(listed(watch.outputs(), "usbheadset"));

    // module-null-sink creates the sink usbheadset, and PulseAudio adds its monitor source
    // usbheadset.monitor, so both lists must gain an entry.
    const auto module = loadModule(QStringLiteral("module-null-sink sink_name=usbheadset channels=2"));
    ASSERT_TRUE(module);
    EXPECT_TRUE(TestApplication::waitFor(
        [&] { return listed(watch.outputs(), "usbheadset") && listed(watch.inputs(), "usbheadset.monitor"); },
        generously));
    EXPECT_EQ(watch.input("usbheadset.monitor")->monitorOf, "usbheadset");

    // Unloads by the index load-module printed, which removes the sink and its monitor together.
    ASSERT_EQ(SharedPulseServer::pactl("unload-module " + std::to_string(*module)), 0);
    EXPECT_TRUE(TestApplication::waitFor(
        [&] { return !listed(watch.outputs(), "usbheadset") && !listed(watch.inputs(), "usbheadset.monitor"); },
        generously));
}

class CalibrationWatchdogOnServer : public TemporaryXdgHome {
protected:
    void TearDown() override {
        // Restores the shared source even when the test fails midway, so a leftover 70% volume
        // cannot affect later tests on the same server.
        SharedPulseServer::pactl("set-source-volume classmic 100%");
        TemporaryXdgHome::TearDown();
    }
};

TEST_F(CalibrationWatchdogOnServer, ChangingTheMicrophonesVolumeRaisesItAndSettingItBackClearsIt) {
    ASSERT_TRUE(SharedPulseServer::isConfigured());
    TestApplication::ensure();
    Settings settings(filePath(QStringLiteral("settings.json")));
    settings.setInputDeviceUID(QStringLiteral("classmic"));
    DeviceWatch watch;
    CalibrationWatchdog watchdog(settings, watch);
    // Waits until the watch knows classmic's volume; only then can calibration record it.
    ASSERT_TRUE(TestApplication::waitFor([&] { return watch.inputVolume("classmic").has_value(); }, generously));
    ASSERT_EQ(watch.inputVolume("classmic"), 1.0);

    // Marking the settings calibrated records the chosen device and its current volume, 1.0, as
    // the calibration point.
    settings.setSplOffsetDb(110);
    settings.setIsCalibrated(true);
    EXPECT_EQ(settings.calibrationDeviceUID(), QStringLiteral("classmic"));
    EXPECT_EQ(settings.calibrationVolume(), 1.0);
    EXPECT_FALSE(watchdog.isUncertain());

    // 70% no longer matches the stored 1.0, so the watchdog turns uncertain. The readout of -40
    // dBFS plus the 110 dB offset, 70 dB SPL, then carries a question mark.
    ASSERT_EQ(SharedPulseServer::pactl("set-source-volume classmic 70%"), 0);
    EXPECT_TRUE(TestApplication::waitFor([&] { return watchdog.isUncertain(); }, generously));
    EXPECT_EQ(LevelReadout::level(-40, settings).text(LevelReadout::Form::withUnit), QStringLiteral("70? dB SPL"));

    // Returning to the calibrated volume clears the flag and the mark.
    ASSERT_EQ(SharedPulseServer::pactl("set-source-volume classmic 100%"), 0);
    EXPECT_TRUE(TestApplication::waitFor([&] { return !watchdog.isUncertain(); }, generously));
    EXPECT_EQ(LevelReadout::level(-40, settings).text(LevelReadout::Form::withUnit), QStringLiteral("70 dB SPL"));
}

}  // namespace
}  // namespace hushnow
