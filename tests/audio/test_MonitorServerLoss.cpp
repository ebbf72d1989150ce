// The sound server goes away while the monitor listens: a server of the
// test's own, so that the shared one is never disturbed. A bare monitor
// fails; the program's monitor waits for the server to come back.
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

#include <algorithm>
#include <chrono>
#include <csignal>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TestApplication;

// A monitor without keepListeningThroughFaults loses its server to SIGKILL while triggered. It
// must go straight from running to failed, lower the trigger, clear monitoring in the settings,
// log the reason, retry nothing on its own, and listen again only when start is called after the
// server returns.
TEST(MonitorServerLoss, KillingTheServerWhileListeningFailsWithAReasonAndAStartListensAgainLater) {
    TestApplication::ensure();
    QTemporaryDir home;
    // Kept alive for the whole test, so the log file that AppPaths::logFile names below lies under
    // the temporary home and not the user's.
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);

    // Each test in this file names its own server ("monitor-loss", "monitor-restart",
    // "monitor-stall"), so no test kills a server another test uses.
    test::PulseTestServer server("monitor-loss");
    ASSERT_TRUE(server.start());
    {
        Settings settings(home.filePath(QStringLiteral("settings.json")));
        settings.setInputDeviceUID(QStringLiteral("classmic"));
        settings.setThresholdDb(-200);  // anything is over: the sign goes up, and must come down
        // Hold-on 0 raises the trigger on the first tick with sound, which keeps the wait below
        // short.
        settings.setHoldOnMs(0);
        FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
        PulseDeviceService devices(server.address());
        // The monitor owns the capture engine. Settings, permission and devices are declared
        // before it, so they are destroyed after it.
        AudioMonitor monitor(settings, std::make_unique<PulseCaptureEngine>(server.address()), permission, devices,
                             Clock::system(), home.filePath(QStringLiteral("profiles")));
        // Made before start so it also counts the change to running; the count of 2 checked later
        // is running, then failed.
        QSignalSpy statuses(&monitor, &AudioMonitor::statusChanged);

        monitor.start();
        // The status message is streamed so that a failed start shows why.
        ASSERT_TRUE(monitor.status().isRunning()) << monitor.status().message();
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        EXPECT_TRUE(settings.isMonitoring());

        ASSERT_GT(server.pid(), 0);
        // SIGKILL gives the server no chance to end its streams, so the monitor learns of the loss
        // only from the broken connection.
        ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
        ASSERT_TRUE(
            TestApplication::waitFor([&] { return monitor.status().kind() == MonitorStatus::Kind::failed; }, 10s));
        EXPECT_FALSE(monitor.status().message().empty());
        // With the server gone, the trigger that was up must come down, as the threshold comment
        // above requires.
        EXPECT_FALSE(monitor.isTriggered());
        EXPECT_FALSE(settings.isMonitoring());
        EXPECT_FALSE(monitor.isUITimerActive());
        // Straight from running to failed, never through stopped.
        EXPECT_EQ(statuses.count(), 2);
        QFile log(AppPaths::logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The log line is the prefix "listening stopped: " followed by the exact status message.
        EXPECT_TRUE(
            log.readAll().contains("listening stopped: " + QByteArray::fromStdString(monitor.status().message())));

        // Nothing more happens while the server is gone.
        TestApplication::spin(500ms);
        // Still failed after half a second on the event loop: a bare monitor makes no reconnect
        // attempt.
        EXPECT_EQ(monitor.status().kind(), MonitorStatus::Kind::failed);

        // Once it is back, a start listens again.
        ASSERT_TRUE(server.start());
        monitor.start();
        EXPECT_TRUE(monitor.status().isRunning()) << monitor.status().message();
        EXPECT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        // Stopped inside the block, so every object that talks to the server is gone before
        // server.stop below.
        monitor.stop();
    }
    server.stop();
}

// On PulseAudio (`pulseaudio --kill` and a new one), and on PipeWire with
// its PulseAudio service restarted (`systemctl --user restart pipewire-pulse`).
class ServerRestart : public ::testing::TestWithParam<test::PulseTestServer::Daemon> {};

// Run once per daemon. SIGTERM stops the server, and keepListeningThroughFaults makes the monitor
// wait in serverRestarting, then resume on its own with the same source and the pass-through
// output.
TEST_P(ServerRestart, IsWaitedForAndListeningResumesOnTheSameDeviceWithPassThrough) {
    TestApplication::ensure();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);

    // The two daemons get separate server names, so the two instances never share a server.
    test::PulseTestServer server(
        GetParam() == test::PulseTestServer::Daemon::pipewire ? "monitor-restart-pipewire" : "monitor-restart",
        GetParam());
    ASSERT_TRUE(server.start());
    {
        Settings settings(home.filePath(QStringLiteral("settings.json")));
        // Not the default source: coming back on the default would be wrong.
        settings.setInputDeviceUID(QStringLiteral("room.monitor"));
        settings.setOutputDeviceUID(QStringLiteral("speakers"));
        // With processAudio and an output device set, the monitor plays the input through
        // AudioOutput; the server sees this as one sink input.
        settings.setProcessAudio(true);
        settings.setThresholdDb(-200);
        settings.setHoldOnMs(0);
        FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
        PulseDeviceService devices(server.address());
        // Declared before the monitor, so it outlives it.
        AudioOutput output(std::make_unique<PulsePlaybackEngine>(server.address()), devices);
        AudioMonitor monitor(settings, std::make_unique<PulseCaptureEngine>(server.address()), permission, devices,
                             Clock::system(), home.filePath(QStringLiteral("profiles")));
        monitor.setOutput(&output);
        // Without this call the monitor ends in failed on a lost server, as the first test shows.
        monitor.keepListeningThroughFaults();
        QSignalSpy statuses(&monitor, &AudioMonitor::statusChanged);

        monitor.start();
        ASSERT_TRUE(monitor.status().isRunning()) << monitor.status().message();
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        // Exactly one sink input: the pass-through stream exists, and only once.
        ASSERT_TRUE(TestApplication::waitFor([&] { return server.listShort("sink-inputs").size() == 1; }, 10s));

        // As `pulseaudio --kill` (or systemd stopping pipewire-pulse) does.
        ASSERT_GT(server.pid(), 0);
        ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
        ASSERT_TRUE(
            TestApplication::waitFor([&] { return monitor.status() == MonitorStatus::serverRestarting(); }, 10s));
        // While it waits the trigger is down, the envelope is back at the empty snapshot's value,
        // and pass-through is off.
        EXPECT_FALSE(monitor.isTriggered());
        EXPECT_EQ(monitor.snapshot().envelopeDb, LevelSnapshot{}.envelopeDb);
        EXPECT_FALSE(output.isPassingThrough());
        // Waiting is not switching off, nor forgetting the devices.
        EXPECT_TRUE(settings.isMonitoring());
        EXPECT_EQ(settings.inputDeviceUID(), QStringLiteral("room.monitor"));
        // The spy was made before start: running, then serverRestarting, with no stopped in
        // between.
        EXPECT_EQ(statuses.count(), 2);  // running, then straight to waiting

        // However long the server is away, the monitor waits (several attempts).
        TestApplication::spin(2s);
        // Still waiting after two seconds, so one failed attempt does not end the waiting.
        EXPECT_EQ(monitor.status(), MonitorStatus::serverRestarting());
        EXPECT_TRUE(settings.isMonitoring());

        ASSERT_TRUE(server.start());
        // The deadline is the longest reconnect delay plus a margin, because the monitor retries
        // on its own schedule and the server may come up just after an attempt. logText shows the
        // status if the wait fails.
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.status().isRunning(); },
                                             std::chrono::milliseconds(AudioMonitor::longestReconnectDelayMs) + 10s))
            << logText(monitor.status());
        // The third change is to running again.
        EXPECT_EQ(statuses.count(), 3);
        EXPECT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        // Recording from the chosen source again, and passing through.
        EXPECT_TRUE(TestApplication::waitFor([&] { return server.onlyClientRecordsFrom("room.monitor"); }, 10s));
        EXPECT_TRUE(output.isPassingThrough());
        // Still one sink input after resuming: the pass-through stream was made anew, not doubled.
        EXPECT_TRUE(TestApplication::waitFor([&] { return server.listShort("sink-inputs").size() == 1; }, 10s));

        QFile log(AppPaths::logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains("waiting for the sound server")) << text.toStdString();
        // Both the waiting and the recovery are logged.
        EXPECT_TRUE(text.contains("the sound server is back: listening again")) << text.toStdString();

        // Pausing while waiting ends the waiting.
        ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
        ASSERT_TRUE(
            TestApplication::waitFor([&] { return monitor.status() == MonitorStatus::serverRestarting(); }, 10s));
        // The monitor is stopped while it is still in serverRestarting.
        monitor.stop();
        ASSERT_TRUE(server.start());
        // Twice the longest delay is time enough for any pending retry to fire if stop had not
        // cancelled it.
        TestApplication::spin(std::chrono::milliseconds(2 * AudioMonitor::longestReconnectDelayMs));
        EXPECT_EQ(monitor.status(), MonitorStatus::stopped());
        EXPECT_FALSE(settings.isMonitoring());
        // Detaches the output while both objects still exist.
        monitor.setOutput(nullptr);
    }
    server.stop();
}

INSTANTIATE_TEST_SUITE_P(MonitorServerLoss, ServerRestart,
                         ::testing::Values(test::PulseTestServer::Daemon::pulseaudio,
                                           test::PulseTestServer::Daemon::pipewire),
                         [](const auto& info) {
                             // The name generator gives the two instances readable suffixes
                             // instead of index numbers.
                             return info.param == test::PulseTestServer::Daemon::pipewire ? "pipewire" : "pulseaudio";
                         });

// The server stopped (SIGSTOP, as a hung server or a debugger leaves it)
// for half a minute: its streams stand but bring nothing.
TEST(MonitorServerLoss, AServerThatStopsSendingSoundShowsNoLevelMeanwhileAndListeningGoesOnWhenItResumes) {
    TestApplication::ensure();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);

    test::PulseTestServer server("monitor-stall");
    ASSERT_TRUE(server.start());
    {
        Settings settings(home.filePath(QStringLiteral("settings.json")));
        settings.setInputDeviceUID(QStringLiteral("classmic"));
        settings.setThresholdDb(-200);
        settings.setHoldOnMs(0);
        FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
        PulseDeviceService devices(server.address());
        AudioMonitor monitor(settings, std::make_unique<PulseCaptureEngine>(server.address()), permission, devices,
                             Clock::system(), home.filePath(QStringLiteral("profiles")));
        // The monitor is to keep its stream through the stall and recover without a new start.
        monitor.keepListeningThroughFaults();

        monitor.start();
        ASSERT_TRUE(monitor.status().isRunning()) << monitor.status().message();
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        // Made once the monitor is running, so it counts only the stall's changes: interrupted
        // (1), then running (2).
        QSignalSpy statuses(&monitor, &AudioMonitor::statusChanged);

        const int pid = server.pid();
        ASSERT_GT(pid, 0);
        // SIGSTOP freezes the process. Its sockets and streams stay open, but no sound arrives.
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        // The half-minute stall is measured from here.
        const auto stoppedAt = std::chrono::steady_clock::now();
        const bool said = TestApplication::waitFor(
            [&] { return monitor.status().kind() == MonitorStatus::Kind::interrupted; },
            std::chrono::milliseconds(static_cast<int>(AudioMonitor::stalledInputSeconds * 1000)) + 10s);
        // On timeout the server is resumed before the assertion ends the test, so the process is
        // not left frozen.
        if (!said) ::kill(pid, SIGCONT);
        ASSERT_TRUE(said) << logText(monitor.status());
        // The message ends in a single ellipsis character, U+2026.
        EXPECT_EQ(monitor.status().message(), "Sound server not responding\u2026");
        EXPECT_FALSE(monitor.isTriggered());
        // The published levels are cleared to the empty snapshot, not held at their last values.
        EXPECT_EQ(monitor.snapshot(), LevelSnapshot{});
        EXPECT_TRUE(settings.isMonitoring());
        EXPECT_EQ(statuses.count(), 1);

        // Nothing is published as live for the rest of the stop.
        QSignalSpy ticks(&monitor, &AudioMonitor::published);
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(30s - (std::chrono::steady_clock::now() - stoppedAt));
        // What is left of 30 s since SIGSTOP, clamped at zero if the wait above already took
        // longer.
        TestApplication::spin(std::max(rest, 0ms));
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        EXPECT_EQ(ticks.count(), 0);
        // Checked before the event loop runs again, so the state still reflects the stall.
        EXPECT_EQ(monitor.status().kind(), MonitorStatus::Kind::interrupted);
        EXPECT_EQ(monitor.snapshot(), LevelSnapshot{});

        // Resumed: listening again on its own, the same stream, the sign back up.
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.status().isRunning(); }, 10s))
            << logText(monitor.status());
        EXPECT_EQ(monitor.status(), MonitorStatus::running());
        EXPECT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        EXPECT_GT(ticks.count(), 0);
        EXPECT_EQ(statuses.count(), 2);
        // Only one client records from classmic, so the stream is the same one and not a second.
        EXPECT_TRUE(server.onlyClientRecordsFrom("classmic"));

        QFile log(AppPaths::logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains("s: waiting for the sound server")) << text.toStdString();
        EXPECT_TRUE(text.contains("sound arrives again: listening")) << text.toStdString();
        monitor.stop();
    }
    // Stopped after the block closes, so the monitor and the device service are destroyed while
    // the server still runs.
    server.stop();
}

}  // namespace
}  // namespace hushnow
