// The whole application on the shared private sound server and the test
// desktop: noise played into the room reaches the "classmic" microphone, the
// sign goes up once the room has been loud for the hold time, and the hot key
// takes it down.
#include "app/audio/AudioMonitor.h"
#include "app/overlay/OverlayController.h"
#include "app/platform/AudioPlatform.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "app/settings/Settings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StatusItem.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/shell/DesktopSession.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace hushnow::test {
namespace {

class AppOnSoundServer : public TemporaryXdgHome {
protected:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        // Settings live under the temporary XDG root, so no test touches real preferences.
        settings = std::make_unique<Settings>(root() + QStringLiteral("/settings.json"));
        // Marked as launched before, so no first-launch popover opens on top of the desktop.
        settings->preferences().setFlag(AppDelegate::launchedBeforeKey, true);
        settings->setInputDeviceUID(QStringLiteral("classmic"));
        settings->setWeighting(LevelWeighting::flat);
        // With a -30 dB threshold, 400 ms on and 600 ms off, a 1.5 s burst raises the sign about
        // 0.4 s in and lowers it about 0.6 s after the burst ends.
        settings->setThresholdDb(-30);
        settings->setHoldOnMs(400);
        settings->setHoldOffMs(600);
        settings->setShowLevelInMenuBar(true);
        settings->setLevelDisplay(LevelDisplayMode::absolute);
        // No chime, so the app plays nothing of its own while the sign is up.
        settings->setPlayChimeOnTrigger(false);
        AppServices services{settings.get(),
                             std::make_unique<PulseCaptureEngine>(),
                             std::make_unique<PulsePlaybackEngine>(),
                             &AudioPlatform::microphonePermission(),
                             &AudioPlatform::deviceService(),
                             &Clock::system(),
                             dataHome() + QStringLiteral("/HushNow"),
                             nullptr,
                             LaunchAtLogin(),
                             [] {},
                             nullptr};
        LaunchOptions options;
        options.listen = true;
        // listen = true makes the app start listening at launch, whatever the stored state.
        app = std::make_unique<AppDelegate>(std::move(services), options);
        // Called by hand, since no platform launch sequence runs in these tests.
        app->applicationDidFinishLaunching();
    }
    void TearDown() override {
        // The player is killed before the app is torn down, so the noise stops and the process is
        // reaped.
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished();
        }
        // app may be null when SetUp stopped early, before the app was built.
        if (app) app->applicationWillTerminate();
        app.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    // What the room hears, with little delay on the way.
    void playIntoRoom(const QString& file) {
        // paplay plays into the "room" sink. The 10 ms latency keeps the time between starting the
        // file and the microphone hearing it short.
        player.start(QStringLiteral("paplay"),
                     {QStringLiteral("--device=room"), QStringLiteral("--latency-msec=10"), file});
        ASSERT_TRUE(player.waitForStarted());
    }
    // Each call writes to the same noise.wav; makeNoise(20, 0.5) gives 20 s of 48 kHz stereo white
    // noise at half amplitude.
    QString makeNoise(double seconds, double volume) {
        const QString path = root() + QStringLiteral("/noise.wav");
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_EQ(QProcess::execute(
                      QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
                       QStringLiteral("2"), path, QStringLiteral("synth"), QString::number(seconds),
                       QStringLiteral("whitenoise"), QStringLiteral("vol"), QString::number(volume)}),
                  0);
        return path;
    }

    std::unique_ptr<Settings> settings;
    std::unique_ptr<AppDelegate> app;
    QProcess player;
};

TEST_F(AppOnSoundServer, LoudNoiseInTheRoomPutsTheSignUpAndTheHotKeyTakesItDown) {
    AudioMonitor& monitor = app->monitor();
    ASSERT_TRUE(monitor.status().isRunning()) << logText(monitor.status());
    // Waits for the first captured buffer, which proves capture is really delivering before the
    // room gets loud.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.lastBufferFrames() > 0; }, 10000));
    // A quiet room first: listening, no sign, the readout in the tray.
    QTest::qWait(500);
    EXPECT_FALSE(app->overlay()->isVisible());
    const StatusItem& item = *app->statusItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item.shownNumber().isEmpty(); }, 5000));
    EXPECT_FALSE(item.lastStatusOver());

    playIntoRoom(makeNoise(20, 0.5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlay()->isVisible(); }, 10000));
    EXPECT_TRUE(monitor.isTriggered());
    EXPECT_GE(monitor.snapshot().envelopeDb, settings->thresholdDb());
    // The tray says so too: the readout turns red.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return item.lastStatusOver() && item.lastStatusSymbol() == QStringLiteral("hand.raised.fill"); }, 5000));

    // The room is still loud: only the hot key takes the sign down.
    DesktopSession::pressKeys(QStringLiteral("ctrl+alt+shift+super+q"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->overlay()->isVisible(); }, 5000));
    // The hot key stops listening and clears isMonitoring, unlike quitting, which keeps the flag.
    EXPECT_EQ(monitor.status(), MonitorStatus::stopped());
    EXPECT_FALSE(settings->isMonitoring());
    QTest::qWait(300);
    // After the 300 ms wait, a refresh is forced so the tray shows the stopped state without
    // waiting for its timer.
    app->refreshStatusItem();
    EXPECT_EQ(item.lastStatusSymbol(), QStringLiteral("ear"));
    EXPECT_TRUE(item.shownNumber().isEmpty());
}

TEST_F(AppOnSoundServer, TheSignComesDownByItselfOnceTheRoomIsQuietAgain) {
    AudioMonitor& monitor = app->monitor();
    ASSERT_TRUE(monitor.status().isRunning()) << logText(monitor.status());
    // 1.5 s of noise is longer than the 400 ms hold-on, and the 600 ms hold-off begins once the
    // file ends.
    playIntoRoom(makeNoise(1.5, 0.5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->overlay()->isVisible(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->overlay()->isVisible(); }, 10000));
    EXPECT_FALSE(monitor.isTriggered());
    // The sign goes down by itself while listening continues, unlike after the hot key.
    EXPECT_TRUE(monitor.status().isRunning());
}

}  // namespace
}  // namespace hushnow::test
