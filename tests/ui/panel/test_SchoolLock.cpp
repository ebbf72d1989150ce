/*
 * Checks that settings fixed by a managed layer show up locked in the control panel and in the
 * sheets, while settings the layer leaves alone stay editable. The fixture writes a managed JSON
 * layer under a temporary XDG home that fixes the threshold, the detector mode and the attack. It
 * builds Settings over that layer, and an AudioMonitor over a stub engine, fake permission and
 * devices, and a manual clock. Each test builds a view and checks its controls by name.
 */
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/panel/BallisticsBlock.h"
#include "app/ui/panel/ControlPanelView.h"
#include "app/ui/sheets/EnvelopeSheet.h"
#include "app/ui/sheets/TransferCurveSheet.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/SchoolLockCheck.h"
#include "tests/ui/StubCaptureEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace hushnow {
namespace {

// The popover's panel and the sheets over settings whose threshold, detector
// and attack the school manages.
class SchoolLockTest : public TemporaryXdgHome {
public:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        // The managed layer sits under the temporary home's etc/xdg tree, so expectLocked can be
        // given this path for every locked control.
        managedFile = filePath("etc/xdg/HushNow/managed.json");
        // The managed layer fixes three keys: threshold at -40 dB, peak detection and a 20 ms
        // attack. The user's settings.json leaves everything else free.
        settings = std::make_unique<Settings>(
            filePath("settings.json"),
            test::managedLayers(managedFile,
                                R"({"detector.thresholdDb": -40, "detector.mode": "peak", "detector.attackMs": 20})"));
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, devices, clock, filePath("profiles"));
    }
    void TearDown() override {
        // The monitor was built from *settings, so it is destroyed before the settings, and both
        // go before the base class clears the temporary home.
        monitor.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    QString managedFile;
    // This is the stub engine's shared state; the monitor owns the stub, and the fixture keeps the
    // state.
    test::StubCaptureEngine::Shared engine;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    test::FakeAudioDeviceService devices;
    ManualClock clock{0};
    AppNavigation navigation;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AudioMonitor> monitor;
};

TEST_F(SchoolLockTest, ThePanelShowsEachManagedControlLockedAndTheOthersFree) {
    // The four callbacks are no-ops because these tests never trigger navigation.
    ControlPanelView panel(*settings, *monitor, navigation, {[] {}, [] {}, [] {}, [] {}});
    for (QWidget* control : test::controlsNamed(&panel, QStringLiteral("Threshold")))
        test::expectLocked(control, managedFile);
    for (QWidget* control : test::controlsNamed(&panel, QStringLiteral("Detector")))
        test::expectLocked(control, managedFile);
    auto* ballistics = panel.findChild<BallisticsBlock*>();
    ASSERT_NE(ballistics, nullptr);
    test::expectLocked(ballistics->slider(BallisticsBlock::Row::attack), managedFile);
    // Release is not in the managed layer, so its slider must stay free while attack, in the same
    // block, is locked.
    test::expectUnlocked(ballistics->slider(BallisticsBlock::Row::release));

    // "Set to current room" is enabled by listening; a locked one stays disabled.
    monitor->start();
    for (auto* link : panel.findChildren<LinkButton*>())
        if (link->text() == QStringLiteral("Set to current room")) test::expectLocked(link, managedFile);
    // Listening must not change a managed threshold; it keeps the layer's -40.
    EXPECT_EQ(settings->thresholdDb(), -40);
}

TEST_F(SchoolLockTest, TheSheetsShowTheSameLocks) {
    // The sheet gets a fixed input level of -60 dB.
    TransferCurveSheet curve(*settings, [] { return -60.0; });
    for (QWidget* control : test::controlsNamed(&curve, QStringLiteral("Threshold")))
        test::expectLocked(control, managedFile);
    for (QWidget* control : test::controlsNamed(&curve, QStringLiteral("Ratio"))) test::expectUnlocked(control);
    EnvelopeSheet envelope(*settings);
    for (QWidget* control : test::controlsNamed(&envelope, QStringLiteral("Attack")))
        test::expectLocked(control, managedFile);
    for (QWidget* control : test::controlsNamed(&envelope, QStringLiteral("Release"))) test::expectUnlocked(control);
}

TEST_F(SchoolLockTest, NothingIsLockedWithoutAManagedFile) {
    // This swaps in settings with no managed layers. The monitor is rebuilt over them so the panel
    // sees a matching pair.
    settings = std::make_unique<Settings>(filePath("other.json"));
    monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine), permission,
                                             devices, clock, filePath("profiles"));
    ControlPanelView panel(*settings, *monitor, navigation, {[] {}, [] {}, [] {}, [] {}});
    for (QWidget* control : test::controlsNamed(&panel, QStringLiteral("Threshold"))) test::expectUnlocked(control);
}

}  // namespace
}  // namespace hushnow
