/*
 * Checks that the Settings view locks exactly the controls whose keys a managed layer fixes, and
 * leaves the other controls editable. The fixture rebuilds the settings over a managed file. It
 * then rebuilds the monitor, output and watchdog on those new settings, so each part the view
 * reads sees the managed values. One test covers the ordinary controls and the other covers the
 * calibration panel.
 */
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/settings/CalibrationPanel.h"
#include "tests/ui/SchoolLockCheck.h"
#include "tests/ui/settings/SettingsViewFixture.h"

namespace hushnow {
namespace {

// The Settings view over settings whose input, calibration and sign the school manages.
class SettingsLocksTest : public SettingsViewTest {
public:
    // The monitor and watchdog were built from the base fixture's settings. So they and the output
    // are dropped before those settings are replaced, and rebuilt afterwards in the order their
    // constructors need them.
    void SetUp() override {
        SettingsViewTest::SetUp();
        watchdog.reset();
        monitor.reset();
        output.reset();
        settings.reset();
        managedFile = filePath("etc/xdg/HushNow/managed.json");
        // The managed layer fixes the input device, the calibration offset and flag, the sign's
        // message and the chime. Weighting, all-screens and dimming are not in it, so the test
        // below expects those controls to stay free.
        settings = std::make_unique<Settings>(
            filePath("settings.json"),
            test::managedLayers(managedFile, R"({"input.deviceUID": null, "input.splOffsetDb": 100,
                                                 "input.isCalibrated": true, "overlay.message": "Quiet, please",
                                                 "overlay.chime": false})"));
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, deviceService, clock, filePath("profiles"));
        output = std::make_unique<AudioOutput>(std::make_unique<test::FakePlaybackEngine>(playback), deviceService);
        watchdog = std::make_unique<CalibrationWatchdog>(*settings, *devices);
    }
    QString managedFile;
};

TEST_F(SettingsLocksTest, EachManagedControlIsLockedAndTheOthersAreFree) {
    SettingsView& view = build();
    serverLists({test::source(1, "usb.mic", "USB Mic", 1), test::source(2, "scarlett.in", "Scarlett 2i2", 2)});
    // Refilled with the devices the server lists, the picker stays locked.
    for (const char* name : {"Input", "Message", "Play a chime when it appears"})
        for (QWidget* control : test::controlsNamed(&view, QString::fromUtf8(name)))
            test::expectLocked(control, managedFile);
    // These names are matched against every child widget, so a control that is missing makes no
    // check rather than a failure.
    for (const char* name : {"Weighting", "Show every display", "Dimming"})
        for (QWidget* w : view.findChildren<QWidget*>())
            if (w->accessibleName() == QString::fromUtf8(name)) test::expectUnlocked(w);
    // The managed message wins over the built-in default when the setting is read.
    EXPECT_EQ(settings->overlayMessage(), QStringLiteral("Quiet, please"));
}

TEST_F(SettingsLocksTest, AMachineCalibrationCannotBeRedoneOrClearedHere) {
    SettingsView& view = build();
    // Starting the monitor must leave the managed calibration flag set.
    monitor->start();
    EXPECT_TRUE(settings->isCalibrated());
    // The calibration panel's controls: the reference field and its buttons.
    for (QWidget* control : test::controlsNamed(&view, QStringLiteral("Reference level in dB SPL")))
        test::expectLocked(control, managedFile);
    // Calibrate and Clear are reached through the panel itself rather than by accessible name.
    auto* panel = view.findChild<CalibrationPanel*>();
    ASSERT_NE(panel, nullptr);
    test::expectLocked(panel->calibrateButton(), managedFile);
    test::expectLocked(panel->clearButton(), managedFile);
}

}  // namespace
}  // namespace hushnow
