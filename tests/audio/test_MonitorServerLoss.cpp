// The sound server goes away while the monitor listens: a server of the
// test's own, so that the shared one is never disturbed.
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
#include <csignal>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TestApplication;

TEST(MonitorServerLoss, KillingTheServerWhileListeningFailsWithAReasonAndAStartListensAgainLater) {
    TestApplication::ensure();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);

    test::PulseTestServer server("monitor-loss");
    ASSERT_TRUE(server.start());
    {
        Settings settings(home.filePath(QStringLiteral("settings.json")));
        settings.setInputDeviceUID(QStringLiteral("classmic"));
        settings.setThresholdDb(-200);  // anything is over: the sign goes up, and must come down
        settings.setHoldOnMs(0);
        FakeMicrophonePermission permission(MicrophoneAuthorization::authorized);
        PulseDeviceService devices(server.address());
        AudioMonitor monitor(settings, std::make_unique<PulseCaptureEngine>(server.address()), permission, devices,
                             Clock::system(), home.filePath(QStringLiteral("profiles")));
        QSignalSpy statuses(&monitor, &AudioMonitor::statusChanged);

        monitor.start();
        ASSERT_TRUE(monitor.status().isRunning()) << monitor.status().message();
        ASSERT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        EXPECT_TRUE(settings.isMonitoring());

        ASSERT_GT(server.pid(), 0);
        ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
        ASSERT_TRUE(
            TestApplication::waitFor([&] { return monitor.status().kind() == MonitorStatus::Kind::failed; }, 10s));
        EXPECT_FALSE(monitor.status().message().empty());
        EXPECT_FALSE(monitor.isTriggered());
        EXPECT_FALSE(settings.isMonitoring());
        EXPECT_FALSE(monitor.isUITimerActive());
        // Straight from running to failed, never through stopped.
        EXPECT_EQ(statuses.count(), 2);
        QFile log(AppPaths::logFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            log.readAll().contains("listening stopped: " + QByteArray::fromStdString(monitor.status().message())));

        // Nothing more happens while the server is gone.
        TestApplication::spin(500ms);
        EXPECT_EQ(monitor.status().kind(), MonitorStatus::Kind::failed);

        // Once it is back, a start listens again.
        ASSERT_TRUE(server.start());
        monitor.start();
        EXPECT_TRUE(monitor.status().isRunning()) << monitor.status().message();
        EXPECT_TRUE(TestApplication::waitFor([&] { return monitor.isTriggered(); }, 10s));
        monitor.stop();
    }
    server.stop();
}

}  // namespace
}  // namespace hushnow
