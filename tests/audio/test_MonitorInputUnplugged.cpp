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

}  // namespace
}  // namespace hushnow
