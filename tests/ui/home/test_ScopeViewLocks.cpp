/*
 * Builds the Home tab (ScopeView) over settings whose managed layer fixes the threshold and knee,
 * then checks that the school's lock shows on every Threshold and Knee control and on the "Set to
 * current room" link, that Ratio stays free, and that a preset leaves the managed values alone.
 * SetUp builds settings, then the monitor over them, then the view over both; TearDown resets them
 * in the reverse order before the temporary home is removed.
 */
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/home/ScopeView.h"
#include "app/ui/navigation/AppNavigation.h"
#include "dsp/Preset.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/SchoolLockCheck.h"
#include "tests/ui/StubCaptureEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace hushnow {
namespace {

// The Home tab over settings whose threshold and knee the school manages.
class ScopeViewLocksTest : public TemporaryXdgHome {
public:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        // The managed file lives under the temporary home, and expectLocked is given its path to
        // check that each lock names this file.
        managedFile = filePath("etc/xdg/HushNow/managed.json");
        // The managed layer sets threshold -40 and knee 3; these are the values the test expects
        // to survive the preset at the end.
        settings = std::make_unique<Settings>(
            filePath("settings.json"),
            test::managedLayers(managedFile, R"({"detector.thresholdDb": -40, "detector.kneeDb": 3})"));
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, devices, clock, filePath("profiles"));
        view = std::make_unique<ScopeView>(*settings, *monitor, navigation, [] {});
        view->resize(1040, 860);
    }
    void TearDown() override {
        view.reset();
        monitor.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    QString managedFile;
    std::unique_ptr<Settings> settings;
    test::FakeAudioDeviceService devices;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    ManualClock clock{0};
    test::StubCaptureEngine::Shared engine;
    std::unique_ptr<AudioMonitor> monitor;
    AppNavigation navigation;
    std::unique_ptr<ScopeView> view;
};

TEST_F(ScopeViewLocksTest, TheManagedThresholdAndKneeAreLockedEverywhereOnHome) {
    // Starting first matters because the room link is only checked once it could otherwise be
    // used.
    monitor->start();  // "Set to current room" would be enabled now
    for (const char* name : {"Threshold", "Knee"})
        for (QWidget* control : test::controlsNamed(view.get(), QString::fromUtf8(name)))
            test::expectLocked(control, managedFile);
    // Only a LinkButton whose text is exactly "Set to current room" is checked; other links on
    // Home are skipped.
    for (auto* link : view->findChildren<LinkButton*>())
        if (link->text() == QStringLiteral("Set to current room")) test::expectLocked(link, managedFile);
    // Ratio is not in the managed JSON, so its controls must stay editable.
    for (QWidget* control : test::controlsNamed(view.get(), QStringLiteral("Ratio"))) test::expectUnlocked(control);

    // A preset changes what it may and leaves the school's values.
    settings->apply(Preset::builtIn().front());
    // -40 and 3 are the managed values from SetUp, whatever the first built-in preset sets.
    EXPECT_EQ(settings->thresholdDb(), -40);
    EXPECT_EQ(settings->kneeDb(), 3);
}

}  // namespace
}  // namespace hushnow
