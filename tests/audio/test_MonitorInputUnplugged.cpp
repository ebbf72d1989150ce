// The chosen microphone is unplugged while the program's monitor listens,
// and plugged back in: the virtual microphone's module unloaded and loaded
// again on a sound server of the test's own.
#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioMonitor.h"
#include "app/platform/AppPaths.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulseDeviceService.h"
#include "app/settings/Settings.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TestApplication;

const std::string classmicModule =
    "module-remap-source master=room.monitor source_name=classmic source_properties=device.description=ClassMic";

TEST(MonitorInputUnplugged, TheDefaultStandsInWithANoticeAndTheChosenInputIsListenedToWhenBack) {
    TestApplication::ensure();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);

    test::PulseTestServer server("monitor-unplug");
    ASSERT_TRUE(server.start());
    // Another default than the microphone, as with a USB microphone chosen
    // over the computer's own.
    ASSERT_EQ(server.pactl("set-default-source speakers.monitor"), 0);
    {
        Settings settings(home.filePath(QStringLiteral("settings.json")));
        settings.setInputDeviceUID(QStringLiteral("classmic"));
        FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
        PulseDeviceService devices(server.address());
        AudioMonitor monitor(settings, std::make_unique<PulseCaptureEngine>(server.address()), permission, devices,
                             Clock::system(), home.filePath(QStringLiteral("profiles")));
        monitor.keepListeningThroughFaults();
        const auto recordingFrom = [&](const std::string& source) { return server.onlyClientRecordsFrom(source); };

        monitor.start();
        ASSERT_EQ(monitor.status(), MonitorStatus::running()) << logText(monitor.status());
        ASSERT_TRUE(TestApplication::waitFor([&] { return recordingFrom("classmic"); }, 10s));

        // Unplugged: the default input at once, and a status that names both.
        QSignalSpy statuses(&monitor, &AudioMonitor::statusChanged);
        ASSERT_EQ(server.pactl("unload-module module-remap-source"), 0);
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.isOnStandInInput(); }, 10s));
        EXPECT_TRUE(monitor.status().isRunning());
        EXPECT_EQ(monitor.status().message(), "ClassMic is not connected: listening to Monitor of Null Output instead");
        EXPECT_EQ(statuses.count(), 1);  // never through stopped: the lesson goes on
        EXPECT_TRUE(TestApplication::waitFor([&] { return recordingFrom("speakers.monitor"); }, 10s));
        // The level keeps coming, from the input standing in.
        QSignalSpy ticks(&monitor, &AudioMonitor::published);
        EXPECT_TRUE(TestApplication::waitFor([&] { return ticks.count() >= 5; }, 10s));
        // The choice is the user's, and stays.
        EXPECT_EQ(settings.inputDeviceUID(), QStringLiteral("classmic"));
        EXPECT_TRUE(settings.isMonitoring());

        // A device event that is not the microphone's return changes nothing.
        monitor.returnToChosenInput();
        EXPECT_TRUE(monitor.isOnStandInInput());

        // Plugged back in: the application calls this on every device change.
        ASSERT_EQ(server.pactl("load-module " + classmicModule), 0);
        monitor.returnToChosenInput();
        EXPECT_EQ(monitor.status(), MonitorStatus::running());
        EXPECT_FALSE(monitor.isOnStandInInput());
        EXPECT_EQ(statuses.count(), 2);
        EXPECT_TRUE(TestApplication::waitFor([&] { return recordingFrom("classmic"); }, 10s));

        QFile log(AppPaths::logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains("the default input stands in")) << text.toStdString();
        EXPECT_TRUE(text.contains("the chosen input is connected again")) << text.toStdString();
        monitor.stop();
    }
    server.stop();
}

// A machine whose only sound device is the USB microphone: with it gone
// there is nothing to stand in.
TEST(MonitorInputUnplugged, WithNoOtherInputItSaysItListensToNothingAndShowsNoLevelUntilTheInputIsBack) {
    TestApplication::ensure();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);

    test::PulseTestServer server("monitor-unplug-alone");
    ASSERT_TRUE(server.start());
    // No sinks, so no monitors of them either: the microphone is all there is.
    ASSERT_EQ(server.pactl("unload-module module-remap-source"), 0);
    ASSERT_EQ(server.pactl("unload-module module-null-sink"), 0);
    // A microphone that hears a steady tone; the server calls it "Sine source at 440 Hz".
    const auto plugIn = [&] {
        return server.pactl("load-module module-sine-source source_name=usbmic frequency=440") == 0;
    };
    ASSERT_TRUE(plugIn());
    ASSERT_EQ(server.listShort("sources").size(), 1u);
    {
        Settings settings(home.filePath(QStringLiteral("settings.json")));
        settings.setInputDeviceUID(QStringLiteral("usbmic"));
        settings.setThresholdDb(-200);  // the tone is over: the sign goes up, and must come down
        settings.setHoldOnMs(0);
        FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
        PulseDeviceService devices(server.address());
        AudioMonitor monitor(settings, std::make_unique<PulseCaptureEngine>(server.address()), permission, devices,
                             Clock::system(), home.filePath(QStringLiteral("profiles")));
        monitor.keepListeningThroughFaults();

        monitor.start();
        ASSERT_EQ(monitor.status(), MonitorStatus::running()) << logText(monitor.status());
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        ASSERT_GT(monitor.snapshot().envelopeDb, -60);

        QSignalSpy statuses(&monitor, &AudioMonitor::statusChanged);
        ASSERT_EQ(server.pactl("unload-module module-sine-source"), 0);
        ASSERT_TRUE(
            TestApplication::waitFor([&] { return monitor.status().kind() == MonitorStatus::Kind::interrupted; }, 10s))
            << logText(monitor.status());
        EXPECT_EQ(monitor.status().message(), "Sine source at 440 Hz is not connected: listening to nothing");
        EXPECT_EQ(statuses.count(), 1);  // never through stopped or failed
        // No level from before shown as if it were now, no sign left up.
        EXPECT_EQ(monitor.snapshot(), LevelSnapshot{});
        EXPECT_FALSE(monitor.isTriggered());
        EXPECT_FALSE(monitor.isUITimerActive());
        QSignalSpy ticks(&monitor, &AudioMonitor::published);
        TestApplication::spin(500ms);
        EXPECT_EQ(ticks.count(), 0);
        // Still meant to listen, to the same microphone.
        EXPECT_TRUE(settings.isMonitoring());
        EXPECT_EQ(settings.inputDeviceUID(), QStringLiteral("usbmic"));
        // A start meanwhile finds nothing either, and says the same.
        monitor.start();
        EXPECT_EQ(monitor.status().message(), "Sine source at 440 Hz is not connected: listening to nothing");

        // A device event that brings no input changes nothing.
        monitor.returnToChosenInput();
        EXPECT_EQ(monitor.status().kind(), MonitorStatus::Kind::interrupted);

        ASSERT_TRUE(plugIn());
        monitor.returnToChosenInput();
        EXPECT_EQ(monitor.status(), MonitorStatus::running());
        EXPECT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        EXPECT_TRUE(TestApplication::waitFor([&] { return server.onlyClientRecordsFrom("usbmic"); }, 10s));

        QFile log(AppPaths::logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains("listening to nothing until one is")) << text.toStdString();
        EXPECT_TRUE(text.contains("the chosen input is connected again")) << text.toStdString();
        monitor.stop();
        EXPECT_FALSE(settings.isMonitoring());
    }
    server.stop();
}

}  // namespace
}  // namespace hushnow
