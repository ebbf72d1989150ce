// Pass-through's chosen output is unplugged while the monitor listens, and
// plugged back in: a null sink of its own unloaded and loaded again on a
// sound server of the test's own.
#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/AppPaths.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulseDeviceService.h"
#include "app/platform/PulsePlaybackEngine.h"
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

const std::string usbSpeakers =
    "module-null-sink sink_name=usbspeakers channels=2 rate=48000 sink_properties=device.description=USBSpeakers";

TEST(PassThroughOutputUnplugged, TheDefaultOutputStandsInWithANoticeAndTheChosenOneIsPlayedToWhenBack) {
    TestApplication::ensure();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);

    test::PulseTestServer server("output-unplug");
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.pactl("load-module " + usbSpeakers), 0);
    {
        Settings settings(home.filePath(QStringLiteral("settings.json")));
        settings.setInputDeviceUID(QStringLiteral("classmic"));
        settings.setOutputDeviceUID(QStringLiteral("usbspeakers"));
        settings.setProcessAudio(true);
        FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
        PulseDeviceService devices(server.address());
        AudioOutput output(std::make_unique<PulsePlaybackEngine>(server.address()), devices);
        AudioMonitor monitor(settings, std::make_unique<PulseCaptureEngine>(server.address()), permission, devices,
                             Clock::system(), home.filePath(QStringLiteral("profiles")));
        monitor.setOutput(&output);
        monitor.keepListeningThroughFaults();

        monitor.start();
        ASSERT_EQ(monitor.status(), MonitorStatus::running()) << logText(monitor.status());
        ASSERT_TRUE(TestApplication::waitFor([&] { return server.onlyClientPlaysTo("usbspeakers"); }, 10s));
        EXPECT_FALSE(output.isOnStandInOutput());

        // Unplugged: the default output at once, and a problem that names both.
        const std::string module = server.moduleIndex("module-null-sink", "sink_name=usbspeakers");
        ASSERT_FALSE(module.empty());
        ASSERT_EQ(server.pactl("unload-module " + module), 0);
        ASSERT_TRUE(TestApplication::waitFor([&] { return output.isOnStandInOutput(); }, 10s));
        EXPECT_EQ(output.problem(),
                  QStringLiteral("USBSpeakers is not connected: passing through to Null Output instead"));
        EXPECT_TRUE(TestApplication::waitFor([&] { return server.onlyClientPlaysTo("speakers"); }, 10s));
        EXPECT_TRUE(output.isPassingThrough());
        EXPECT_FALSE(output.isRestartPending());
        // Listening was never disturbed, and the choice is the user's.
        EXPECT_EQ(monitor.status(), MonitorStatus::running());
        EXPECT_EQ(settings.outputDeviceUID(), QStringLiteral("usbspeakers"));

        // A device event that is not the output's return changes nothing;
        // nor does the monitor choosing the same output again.
        output.returnToChosenOutput();
        output.selectOutputDevice(settings.outputDeviceUID());
        EXPECT_TRUE(output.isOnStandInOutput());
        TestApplication::spin(300ms);
        EXPECT_TRUE(server.onlyClientPlaysTo("speakers"));

        // Plugged back in: the application calls this on every device change.
        ASSERT_EQ(server.pactl("load-module " + usbSpeakers), 0);
        output.returnToChosenOutput();
        EXPECT_FALSE(output.isOnStandInOutput());
        EXPECT_EQ(output.problem(), std::nullopt);
        EXPECT_TRUE(TestApplication::waitFor([&] { return server.onlyClientPlaysTo("usbspeakers"); }, 10s));
        EXPECT_TRUE(output.isPassingThrough());

        QFile log(AppPaths::logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains("the default output stands in")) << text.toStdString();
        EXPECT_TRUE(text.contains("the chosen output is connected again")) << text.toStdString();
        monitor.stop();
        monitor.setOutput(nullptr);
    }
    server.stop();
}

}  // namespace
}  // namespace hushnow
