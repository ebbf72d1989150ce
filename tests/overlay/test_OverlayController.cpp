// Showing, hiding and flashing the sign, and display changes, on the
// offscreen platform with two displays; fades run on simulated time.

#include "app/overlay/OverlayController.h"
#include "app/overlay/OverlayView.h"
#include "app/overlay/OverlayWindow.h"
#include "tests/overlay/OverlayTestApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace hushnow {
namespace {

namespace OffscreenScreens = test::OffscreenScreens;

// Stands in for the sound: each play adds one to the fixture's counter, held by reference, and
// reports success, so the tests count chimes without a sound server.
class CountingChime final : public Chime {
public:
    explicit CountingChime(int& plays) : plays_(plays) {}
    bool play() override {
        ++plays_;
        return true;
    }

private:
    int& plays_;
};

// Every overlay window on screen, fading or not.
int overlayWindowsOnScreen() {
    // Counts every visible overlay window at top level, including windows that are still fading
    // out and are no longer in the controller's list.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<OverlayWindow*>(widget) && widget->isVisible()) ++count;
    return count;
}

// Deferred deletions are sent explicitly so that windows released with deleteLater are really
// gone; the loop repeats so that events posted while earlier ones are handled are also delivered.
void processEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class OverlayControllerTest : public ::testing::Test {
protected:
    // The chime is switched on by default for these tests; the source lambdas read the fixture's
    // snapshot and triggered flag each time they are called, so a test changes what the controller
    // sees by assigning those members.
    void SetUp() override {
        settings.setPlayChimeOnTrigger(true);
        controller = std::make_unique<OverlayController>(
            settings, OverlaySource{[this] { return snapshot; }, [this] { return triggered; }},
            std::make_unique<CountingChime>(chimes));
    }
    // The controller and its windows go first, then the two initial displays are put back, so a
    // test that changes the displays does not leave them changed for the next test.
    void TearDown() override {
        controller.reset();
        processEvents();
        OffscreenScreens::set(OffscreenScreens::initial());
        processEvents();
    }

    test::SimulatedAnimationTime animationTime;
    test::ScratchSettings scratch;
    Settings& settings = *scratch.settings;
    LevelSnapshot snapshot;
    bool triggered = false;
    int chimes = 0;
    // Declared last, so if TearDown has not already reset it, the controller is destroyed before
    // the counter, flag and snapshot it refers to.
    std::unique_ptr<OverlayController> controller;
};

TEST_F(OverlayControllerTest, ShowCoversEveryDisplayOnceAndChimesOnce) {
    // A second show while already shown adds no windows and no chime.
    controller->show();
    controller->show();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(chimes, 1);
    const auto windows = controller->windows();
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_EQ(screens.size(), 2);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Windows follow the order of the screens, each covering its screen's whole geometry.
        EXPECT_EQ(windows[i]->targetScreen(), screens[static_cast<int>(i)]);
        EXPECT_EQ(windows[i]->geometry(), screens[static_cast<int>(i)]->geometry());
        EXPECT_TRUE(windows[i]->isVisible());
    }
    EXPECT_EQ(overlayWindowsOnScreen(), 2);
}

TEST_F(OverlayControllerTest, TheWindowsNeverTakeClicksOrTheKeyboardAndStayOnTop) {
    controller->show();
    for (OverlayWindow* window : controller->windows()) {
        const Qt::WindowFlags flags = window->windowHandle()->flags();
        // Input transparency and refusing focus keep clicks and keys going to the applications
        // underneath; closing an overlay window must not quit the application.
        EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    }
}

TEST_F(OverlayControllerTest, NoChimeUnlessTheSettingsAskForIt) {
    settings.setPlayChimeOnTrigger(false);
    controller->show();
    EXPECT_EQ(chimes, 0);
    EXPECT_EQ(controller->windows().size(), 2u);
}

TEST_F(OverlayControllerTest, FadesInOverAQuarterSecond) {
    controller->show();
    const auto windows = controller->windows();
    // The fade takes 250 ms: at 125 ms the opacity is about half, and 265 ms is past the end.
    for (OverlayWindow* window : windows) EXPECT_NEAR(window->windowOpacity(), 0, 0.01);
    animationTime.advance(125);
    for (OverlayWindow* window : windows) EXPECT_NEAR(window->windowOpacity(), 0.5, 0.05);
    animationTime.advance(140);
    for (OverlayWindow* window : windows) EXPECT_NEAR(window->windowOpacity(), 1, 0.01);
}

TEST_F(OverlayControllerTest, HideWithAFadeEmptiesTheListAtOnceAndTakesTheWindowsAwayAfter0_4Seconds) {
    controller->show();
    animationTime.advance(300);
    // The list is emptied as soon as hide is called, but the windows stay visible through the
    // fade, so they have to be counted on screen.
    controller->hide(true);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_TRUE(controller->windows().empty());
    EXPECT_EQ(overlayWindowsOnScreen(), 2);

    animationTime.advance(200);
    processEvents();
    EXPECT_EQ(overlayWindowsOnScreen(), 2);
    // 200 + 210 = 410 ms, just past the 0.4 s fade; processEvents lets the deferred deletions run.
    animationTime.advance(210);
    processEvents();
    EXPECT_EQ(overlayWindowsOnScreen(), 0);
}

TEST_F(OverlayControllerTest, HidingWhileHiddenDoesNothingAndHidingWithoutAFadeIsImmediate) {
    controller->hide(true);
    controller->hide(false);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(overlayWindowsOnScreen(), 0);

    controller->show();
    controller->hide(false);
    EXPECT_EQ(overlayWindowsOnScreen(), 0);
    EXPECT_TRUE(controller->windows().empty());
}

TEST_F(OverlayControllerTest, HidingMidwayThroughTheFadeInFadesOutFromWhereItWas) {
    controller->show();
    animationTime.advance(100);
    // After 100 ms of the 250 ms fade-in the opacity is about 0.4, and the fade-out starts from
    // there.
    controller->hide(true);
    const auto fading = [] {
        std::vector<double> opacities;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<OverlayWindow*>(widget) && widget->isVisible())
                opacities.push_back(widget->windowOpacity());
        return opacities;
    };
    animationTime.advance(20);
    for (double opacity : fading()) EXPECT_LT(opacity, 0.4);  // going down, not on up to 1
    animationTime.advance(400);
    processEvents();
    EXPECT_EQ(overlayWindowsOnScreen(), 0);
}

// The first fade-out has 300 ms left when the sign is shown again, so two old and two new windows
// are visible together and the chime sounds a second time.
TEST_F(OverlayControllerTest, ShowingDuringAFadeOutBuildsNewWindowsWhileTheOldOnesFinish) {
    controller->show();
    animationTime.advance(300);
    controller->hide(true);
    animationTime.advance(100);
    controller->show();
    EXPECT_EQ(chimes, 2);
    EXPECT_EQ(controller->windows().size(), 2u);
    EXPECT_EQ(overlayWindowsOnScreen(), 4);
    // 100 + 320 = 420 ms of fade-out, so the old windows are gone; the new ones have had 320 ms,
    // more than the 250 ms fade-in, so they are at full opacity.
    animationTime.advance(320);
    processEvents();
    EXPECT_EQ(overlayWindowsOnScreen(), 2);
    for (OverlayWindow* window : controller->windows()) EXPECT_NEAR(window->windowOpacity(), 1, 0.01);
}

TEST_F(OverlayControllerTest, OnlyThePrimaryDisplayWhenNotOnAllScreensAndTheChoiceWaitsForTheNextShow) {
    settings.setOverlayOnAllScreens(false);
    controller->show();
    ASSERT_EQ(controller->windows().size(), 1u);
    EXPECT_EQ(controller->windows()[0]->targetScreen(), QGuiApplication::primaryScreen());

    // The setting is changed while the sign is up; the window count stays at 1 until the next hide
    // and show.
    settings.setOverlayOnAllScreens(true);
    processEvents();
    EXPECT_EQ(controller->windows().size(), 1u);
    controller->hide(false);
    controller->show();
    EXPECT_EQ(controller->windows().size(), 2u);
}

TEST_F(OverlayControllerTest, AQuietFlashComesDownByItself) {
    // The flash hides itself on a real timer, so qWaitFor runs the event loop until it has; the
    // windows then fade out on simulated time.
    controller->flash(0.05);
    EXPECT_TRUE(controller->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }, 5000));
    EXPECT_EQ(overlayWindowsOnScreen(), 2);  // fading
    animationTime.advance(410);
    processEvents();
    EXPECT_EQ(overlayWindowsOnScreen(), 0);
}

TEST_F(OverlayControllerTest, AFlashStaysUpWhenTheRoomTriggersMeanwhile) {
    controller->flash(0.05);
    // The room is triggered before the flash's timer fires, so when it fires the sign stays up.
    triggered = true;
    // Timers fire in the order they fall due: once this one has, the
    // flash's has too.
    bool later = false;
    QTimer::singleShot(100, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->windows().size(), 2u);
}

TEST_F(OverlayControllerTest, AFlashAfterTheControllerIsGoneDoesNothing) {
    controller->flash(0.05);
    // The controller is destroyed while the flash's timer is still pending; when that timer is due
    // nothing must reappear on screen.
    controller.reset();
    bool later = false;
    QTimer::singleShot(100, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    processEvents();
    EXPECT_EQ(overlayWindowsOnScreen(), 0);
}

TEST_F(OverlayControllerTest, DisplayChangesWhileUpRebuildTheWindowsAtOnceAndChimeAgain) {
    controller->show();
    animationTime.advance(300);
    ASSERT_EQ(chimes, 1);

    // A third display is connected.
    QJsonArray three = OffscreenScreens::initial();
    // The new display is placed to the right of the initial two.
    three.append(OffscreenScreens::screen(QStringLiteral("Projector"), 2304, 0, 1920, 1080));
    OffscreenScreens::set(three);
    processEvents();
    ASSERT_EQ(QGuiApplication::screens().size(), 3);
    ASSERT_EQ(controller->windows().size(), 3u);
    EXPECT_EQ(controller->windows()[2]->geometry(), QRect(2304, 0, 1920, 1080));
    // Only the three new windows are visible: on a display change while shown, the old windows go
    // without a fade, and each rebuild chimes once more.
    EXPECT_EQ(overlayWindowsOnScreen(), 3);  // the old ones went without a fade
    EXPECT_EQ(chimes, 2);

    // The projector is moved.
    three[2] = OffscreenScreens::screen(QStringLiteral("Projector"), 0, 800, 1920, 1080);
    // Moving a display already present also counts as a change and rebuilds the windows with a
    // chime.
    OffscreenScreens::set(three);
    processEvents();
    ASSERT_EQ(controller->windows().size(), 3u);
    EXPECT_EQ(controller->windows()[2]->geometry(), QRect(0, 800, 1920, 1080));
    EXPECT_EQ(chimes, 3);

    // Back to one display.
    OffscreenScreens::set(QJsonArray{OffscreenScreens::screen(QStringLiteral("Left"), 0, 0, 1280, 800)});
    processEvents();
    ASSERT_EQ(controller->windows().size(), 1u);
    EXPECT_EQ(overlayWindowsOnScreen(), 1);
    EXPECT_EQ(chimes, 4);
    EXPECT_TRUE(controller->isVisible());
}

// The sign on the projector alone, while the projector is plugged in and out
// with the sign up.
TEST_F(OverlayControllerTest, AChosenScreenCarriesTheSignAloneAndItFollowsThatScreenComingAndGoing) {
    // Names of the screens the controller's windows are on, in order; a window without a screen
    // fails the test instead of being skipped silently.
    const auto shownOn = [this] {
        QStringList names;
        for (OverlayWindow* window : controller->windows()) {
            EXPECT_NE(window->targetScreen(), nullptr);
            if (window->targetScreen()) names.append(window->targetScreen()->name());
        }
        return names;
    };
    const QJsonObject projector = OffscreenScreens::screen(QStringLiteral("Projector"), 2304, 0, 1920, 1080);
    const QJsonObject board = OffscreenScreens::screen(QStringLiteral("Board"), 4224, 0, 1920, 1080);
    // Only the projector is chosen; while it is missing, the sign falls back to every connected
    // screen.
    settings.setOverlayOnAllScreens(false);
    settings.setOverlayScreens(QStringLiteral("Projector"));

    // Not connected yet: every screen rather than none.
    controller->show();
    EXPECT_EQ(shownOn(), (QStringList{QStringLiteral("Left"), QStringLiteral("Right")}));

    struct Step {
        const char* what;
        std::vector<QJsonObject> added;  // to the initial two
        QStringList expected;
        bool rebuilt;
    };
    // Each step lists the displays beside the initial two. Adding a screen that is not chosen
    // leaves the windows alone; losing the projector falls back to every screen, including the
    // board; plugging it in again returns the sign to it alone.
    const Step steps[] = {
        {"the projector is plugged in", {projector}, {QStringLiteral("Projector")}, true},
        {"a board is plugged in beside it", {projector, board}, {QStringLiteral("Projector")}, false},
        {"the projector is unplugged",
         {board},
         {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Board")},
         true},
        {"and plugged in again", {board, projector}, {QStringLiteral("Projector")}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // QPointer becomes null when its window is deleted, which shows whether the old windows
        // were replaced.
        std::vector<QPointer<OverlayWindow>> before;
        for (OverlayWindow* window : controller->windows()) before.emplace_back(window);
        const int chimesBefore = chimes;
        QJsonArray screens = OffscreenScreens::initial();
        for (const QJsonObject& added : step.added) screens.append(added);
        OffscreenScreens::set(screens);
        processEvents();
        EXPECT_TRUE(controller->isVisible());
        EXPECT_EQ(shownOn(), step.expected);
        // Never left on a screen it no longer belongs on.
        EXPECT_EQ(overlayWindowsOnScreen(), step.expected.size());
        for (OverlayWindow* window : controller->windows())
            EXPECT_EQ(window->geometry(), window->targetScreen()->geometry());
        // Rebuilt windows replace the old ones; a sign left alone keeps them.
        for (const QPointer<OverlayWindow>& window : before) EXPECT_EQ(window.isNull(), step.rebuilt);
        // A chime sounds exactly when the windows are rebuilt.
        EXPECT_EQ(chimes != chimesBefore, step.rebuilt);
    }
}

TEST_F(OverlayControllerTest, DisplayChangesWhileHiddenAreIgnored) {
    QJsonArray three = OffscreenScreens::initial();
    three.append(OffscreenScreens::screen(QStringLiteral("Projector"), 2304, 0, 1920, 1080));
    OffscreenScreens::set(three);
    processEvents();
    // While the sign is hidden a display change builds nothing and does not chime.
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(overlayWindowsOnScreen(), 0);
    EXPECT_EQ(chimes, 0);

    // The next showing covers the new arrangement.
    controller->show();
    EXPECT_EQ(controller->windows().size(), 3u);
}

TEST_F(OverlayControllerTest, TheSignRefreshesOnlyWhileShown) {
    controller->show();
    const auto windows = controller->windows();
    // Each view refreshes while its window is shown; two refreshed signals are awaited in real
    // time, then hide(false) removes the windows.
    for (OverlayWindow* window : windows) EXPECT_TRUE(window->view()->isRefreshing());
    int refreshes = 0;
    QObject::connect(windows[0]->view(), &OverlayView::refreshed, [&] { ++refreshes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes >= 2; }, 5000));
    controller->hide(false);
    EXPECT_EQ(overlayWindowsOnScreen(), 0);
}

}  // namespace
}  // namespace hushnow
