#include "tests/shell/AppFixture.h"

#include "tests/shell/DesktopSession.h"

#include "app/platform/PlatformTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace hushnow::test {

void AppFixture::SetUp() {
    TemporaryXdgHome::SetUp();
    // A launch whose hot key failed leaves its texts behind; each test starts on an X11 desktop.
    PlatformTexts::setShortcutReach(ShortcutReach::everywhere);
    devices.records = {{7, "classmic", "ClassMic", 2, 0}, {21, "speakers", "Speakers", 0, 2}};
    devices.defaultInput = 7;
    capture.inputDevices = {7};
    playback.outputDevices = {21};
    settings_ = std::make_unique<Settings>(settingsFile());
    // Levels read plainly.
    settings_->setWeighting(LevelWeighting::flat);
    // Not the very first launch, unless a test says so: that one opens the popover by itself.
    settings_->preferences().setFlag(AppDelegate::launchedBeforeKey, true);
}

void AppFixture::TearDown() {
    quit();
    app_.reset();
    settings_.reset();
    TemporaryXdgHome::TearDown();
}

AppDelegate& AppFixture::make(LaunchOptions options) {
    if (app_) {
        quit();
        app_.reset();
        // A relaunch reads the settings afresh, once the last run has written them.
        settings_.reset();
        settings_ = std::make_unique<Settings>(settingsFile());
    }
    // A new run starts with a fresh microphone and speaker.
    capture.tap = nullptr;
    capture.running = false;
    playback.running = false;
    AppServices services{
        settings_.get(),
        std::make_unique<FakeCaptureEngine>(capture),
        std::make_unique<FakePlaybackEngine>(playback),
        &permission,
        &devices,
        &clock,
        dataHome() + QStringLiteral("/HushNow"),
        nullptr,
        LaunchAtLogin(),
        [this] { ++quitRequests; },
        nullptr,
    };
    app_ = std::make_unique<AppDelegate>(std::move(services), std::move(options));
    return *app_;
}

AppDelegate& AppFixture::launch(LaunchOptions options) {
    make(std::move(options)).applicationDidFinishLaunching();
    return *app_;
}

void AppFixture::waitUntilDocked() {
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const QRect icon = app_->statusItem()->geometry();
            return !icon.isEmpty() && icon.left() > DesktopSession::screenWidth / 2;
        },
        10000));
    // Its ink chosen for the tray now, not in the middle of a test.
    app_->statusItem()->lookAtTray();
    app_->refreshStatusItem();
}

void AppFixture::quit() {
    if (app_) app_->applicationWillTerminate();
}

void AppFixture::useInstantPeakDetector() {
    settings_->setMode(DetectorMode::peak);
    settings_->setAttackMs(0.01);
    settings_->setReleaseMs(0.01);
}

void AppFixture::hear(double levelDb, double seconds) {
    // Buffers of 512 frames at 48 kHz as the microphone delivers them, the
    // clock moving with them and the monitor publishing 30 times a second.
    constexpr int frames = 512;
    constexpr double bufferSeconds = frames / 48000.0;
    TestSignal signal = TestSignal::constant(static_cast<float>(std::pow(10.0, levelDb / 20)), frames, 2);
    const int buffers = std::max(1, static_cast<int>(std::ceil(seconds / bufferSeconds)));
    double sincePump = 0;
    for (int i = 0; i < buffers; ++i) {
        FakeCaptureEngine::deliver(capture, signal.view());
        if (seconds > 0) {
            clock.advance(bufferSeconds);
            sincePump += bufferSeconds;
        }
        if (sincePump >= 1.0 / 30) {
            app_->monitor().pump();
            sincePump = 0;
        }
    }
    app_->monitor().pump();
}

void AppFixture::makeRoomTrigger() { hear(settings_->thresholdDb() + 12, settings_->holdOnMs() / 1000 + 0.5); }

void AppFixture::makeRoomCalm() {
    hear(settings_->thresholdDb() - 30, settings_->holdOffMs() / 1000 + settings_->releaseMs() / 1000 * 3 + 0.5);
}

QStringList AppFixture::logLines() const {
    QFile file(AppPaths::logFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace hushnow::test
