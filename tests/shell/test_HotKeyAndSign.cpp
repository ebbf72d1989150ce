// The global hot key pressed as the user would, and the sign following the
// trigger, the sign setting, the menu and the internal test notification.
#include "app/overlay/OverlayController.h"
#include "app/platform/NotificationCenter.h"
#include "tests/shell/AppFixture.h"
#include "tests/shell/DesktopSession.h"

#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace hushnow::test {
namespace {

using HotKeyAndSign = AppFixture;

// The keys DesktopSession presses in each hot key test; the log check in
// WithoutTheHotKeyEverythingElseStillWorks expects the same combination written as
// Ctrl+Alt+Shift+Super+Q.
const QString hotKey = QStringLiteral("ctrl+alt+shift+super+q");

TEST_F(HotKeyAndSign, TheHotKeyPausesListeningAndStartsItFromEveryOtherState) {
    AppDelegate& app = launch();
    AudioMonitor& monitor = app.monitor();
    ASSERT_NE(app.hotKey(), nullptr);
    // The key press reaches the app asynchronously, so statusIs polls the monitor for up to 5000
    // ms and returns false on timeout, which the ASSERTs turn into an early end of the test.
    const auto statusIs = [&](const MonitorStatus& s) {
        return QTest::qWaitFor([&] { return monitor.status() == s; }, 5000);
    };

    // From stopped, the first press starts listening and the second pauses it again.
    DesktopSession::pressKeys(hotKey);
    ASSERT_TRUE(statusIs(MonitorStatus::running()));
    DesktopSession::pressKeys(hotKey);
    ASSERT_TRUE(statusIs(MonitorStatus::stopped()));

    // Refused: each press asks again (and is refused again).
    permission.setAuthorizationStatus(MicrophoneAuthorization::denied);
    // With the microphone refused, a press ends in permissionDenied instead of running.
    DesktopSession::pressKeys(hotKey);
    ASSERT_TRUE(statusIs(MonitorStatus::permissionDenied()));
    permission.setAuthorizationStatus(MicrophoneAuthorization::authorized);
    // After access is granted, the next press from permissionDenied reaches running, so the
    // permission is asked again on every press.
    DesktopSession::pressKeys(hotKey);
    ASSERT_TRUE(statusIs(MonitorStatus::running()));

    // Failed: a press tries again.
    DesktopSession::pressKeys(hotKey);
    // The monitor is stopped first so that the next press is a start, and that start meets the
    // error.
    ASSERT_TRUE(statusIs(MonitorStatus::stopped()));
    // While startError is set on the capture fake, a start ends in the failed kind.
    capture.startError = "the device went away";
    DesktopSession::pressKeys(hotKey);
    // Only the kind is compared, so the test does not depend on the rest of the failed status.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.status().kind() == MonitorStatus::Kind::failed; }, 5000));
    // The error is cleared before the retry so that this press can reach running.
    capture.startError.reset();
    DesktopSession::pressKeys(hotKey);
    ASSERT_TRUE(statusIs(MonitorStatus::running()));
}

TEST_F(HotKeyAndSign, PressingTheHotKeyWhileTheSignIsUpTakesItDown) {
    AppDelegate& app = launch();
    // Listening is started directly, so the only press in this test is the one that must take the
    // sign down.
    app.monitor().start();
    makeRoomTrigger();
    ASSERT_TRUE(app.overlay()->isVisible());

    DesktopSession::pressKeys(hotKey);
    // Waits for "not running" rather than a particular status, then checks that the trigger and
    // the sign were both cleared by that same press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.monitor().status().isRunning(); }, 5000));
    EXPECT_FALSE(app.monitor().isTriggered());
    EXPECT_FALSE(app.overlay()->isVisible());
}

TEST_F(HotKeyAndSign, WithoutTheHotKeyEverythingElseStillWorks) {
    // Another program holds the shortcut: here, an earlier HushNow.
    AppDelegate& first = launch();
    ASSERT_NE(first.hotKey(), nullptr);
    // The second delegate shares the fixture's settings, permission, devices and clock with the
    // first, so the hotKeyRegistered check below reads what the second launch wrote.
    AppServices services{&settings(),
                         std::make_unique<FakeCaptureEngine>(capture),
                         std::make_unique<FakePlaybackEngine>(playback),
                         &permission,
                         &devices,
                         &clock,
                         dataHome() + QStringLiteral("/HushNow"),
                         nullptr,
                         LaunchAtLogin(),
                         [] {},
                         nullptr};
    AppDelegate second(std::move(services), {});
    second.applicationDidFinishLaunching();
    // The shortcut is already held by the first launch, so the second gets no hot key object.
    EXPECT_EQ(second.hotKey(), nullptr);
    EXPECT_FALSE(settings().hotKeyRegistered());
    // Both launches log a "launched. hotkey" line, so only the last one, from the second launch,
    // is checked.
    EXPECT_TRUE(logLines()
                    .filter(QStringLiteral("launched. hotkey"))
                    .last()
                    .endsWith(QStringLiteral("launched. hotkey Ctrl+Alt+Shift+Super+Q registered=false")));
    // Monitoring still starts through toggleMonitoring when no hot key is present.
    second.toggleMonitoring();
    EXPECT_TRUE(second.monitor().status().isRunning());
    // The second delegate was not created through launch(), so the test terminates it itself.
    second.applicationWillTerminate();
}

// showSign is the setting applied before launch; signUp is whether the overlay should be visible
// while the room is triggered.
struct SignCase {
    const char* name;
    bool showSign;
    bool signUp;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class SignFollowsTheTrigger : public AppFixture, public ::testing::WithParamInterface<SignCase> {};

TEST_P(SignFollowsTheTrigger, UpWhenTheRoomTriggersDownWhenItCalms) {
    // Written before launch(), so the app starts with this setting.
    settings().setShowSign(GetParam().showSign);
    AppDelegate& app = launch();
    app.monitor().start();
    makeRoomTrigger();
    ASSERT_TRUE(app.monitor().isTriggered());
    EXPECT_EQ(app.overlay()->isVisible(), GetParam().signUp);
    makeRoomCalm();
    ASSERT_FALSE(app.monitor().isTriggered());
    // With the sign setting on or off, the overlay is down once the room calms.
    EXPECT_FALSE(app.overlay()->isVisible());
}

// The name generator gives test names such as
// Settings/SignFollowsTheTrigger.UpWhenTheRoomTriggersDownWhenItCalms/signOn.
INSTANTIATE_TEST_SUITE_P(Settings, SignFollowsTheTrigger,
                         ::testing::Values(SignCase{"signOn", true, true}, SignCase{"signOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotKeyAndSign, TheTestNotificationFlashesTheSignForFourSeconds) {
    AppDelegate& app = launch();
    NotificationCenter::shared().postTestOverlay();
    // The sign is up straight after the post, with no wait.
    EXPECT_TRUE(app.overlay()->isVisible());
    // The wait allows 10000 ms, well past the four seconds the sign should stay up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.overlay()->isVisible(); }, 10000));
}

}  // namespace
}  // namespace hushnow::test
