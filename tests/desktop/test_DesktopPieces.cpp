// The pieces that need no desktop: which Qt platform a session gets, the
// shortcut's texts for each way it was registered, what assistive technology
// reads from a slider and a switch, the tray readout at a pixel ratio, and
// the sign on two screens of different scale (the offscreen platform's
// screens).

#include "app/overlay/OverlayContent.h"
#include "app/overlay/OverlayController.h"
#include "app/overlay/OverlayLayout.h"
#include "app/overlay/OverlayView.h"
#include "app/overlay/OverlayWindow.h"
#include "app/platform/PlatformTexts.h"
#include "app/platform/desktop/DesktopSessionType.h"
#include "app/settings/Settings.h"
#include "app/shell/StatusIcon.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/home/ScopeStatusBar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFontMetricsF>
#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

class OffscreenTwoScreens : public ::testing::Environment {
public:
    void SetUp() override {
        // Qt chooses its platform plugin when the QApplication is built, so the offscreen platform
        // and its screen config file named by HUSHNOW_MIXED_SCALE_SCREENS must be in the
        // environment first.
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + HUSHNOW_MIXED_SCALE_SCREENS);
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and outlive SetUp.
        static int argc = 1;
        static char name[] = "desktop_pieces_tests";
        static char* argv[] = {name, nullptr};
        // This is the one application every test in this binary shares; the
        // SignOnMixedScaleScreens tests depend on the config file giving it two screens.
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    // The application is destroyed after the last test.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation; gtest takes ownership and runs SetUp before the first
// test.
[[maybe_unused]] const auto* environment = ::testing::AddGlobalTestEnvironment(new OffscreenTwoScreens);

// environment is the whole set of variables the check sees; wayland is the expected isWayland
// answer and forced the expected platformToForce result, where "" means nothing is forced.
struct SessionCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    bool wayland;
    const char* forced;
};

class SessionPlatform : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionPlatform, WaylandSessionsRunOnXWaylandUnlessTheUserChose) {
    // This starts empty rather than as a copy of this process's environment, so only the case's
    // variables count.
    QProcessEnvironment environment;
    for (const auto& [key, value] : GetParam().environment)
        environment.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    EXPECT_EQ(DesktopSessionType::isWayland(environment), GetParam().wayland);
    // Traced through the cases: DISPLAY together with WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland
    // forces "xcb"; a QT_QPA_PLATFORM already chosen, or no DISPLAY, forces nothing.
    EXPECT_EQ(DesktopSessionType::platformToForce(environment), QByteArray(GetParam().forced));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionPlatform,
    ::testing::Values(
        SessionCase{"x11", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, false, ""},
        SessionCase{"waylandWithXWayland", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true, "xcb"},
        SessionCase{"waylandBySessionType", {{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}}, true, "xcb"},
        SessionCase{"userChoseWayland",
                    {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
                    true,
                    ""},
        SessionCase{"waylandWithoutXWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, true, ""},
        SessionCase{"noSession", {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// desktopKeys goes to setShortcutReach and is empty in every case but the portal one; advertised
// and reminder are exact texts, while statusStart is only a prefix of shortcutStatus.
struct ReachCase {
    const char* name;
    ShortcutReach reach;
    QString desktopKeys;
    QString advertised;
    QString reminder;
    QString statusStart;
};

class ShortcutTexts : public ::testing::TestWithParam<ReachCase> {
protected:
    // PlatformTexts holds the reach in state shared across tests, so each case puts back the
    // everywhere reach for the tests after it.
    void TearDown() override { PlatformTexts::setShortcutReach(ShortcutReach::everywhere); }
};

TEST_P(ShortcutTexts, PromiseOnlyAShortcutThatWorksEverywhere) {
    const ReachCase& c = GetParam();
    PlatformTexts::setShortcutReach(c.reach, c.desktopKeys);
    EXPECT_EQ(PlatformTexts::advertisedShortcut(), c.advertised);
    EXPECT_EQ(PlatformTexts::shortcutReminder(), c.reminder);
    // The Home tab's status line offers the same keys, or none.
    EXPECT_EQ(ScopeStatusBar::statusLine(MonitorStatus::stopped(), false, LevelSnapshot()),
              c.advertised.isEmpty() ? QStringLiteral("Paused") : QStringLiteral("Paused  \u00B7  ") + c.advertised);
    EXPECT_TRUE(PlatformTexts::shortcutStatus().startsWith(c.statusStart))
        << PlatformTexts::shortcutStatus().toStdString();
}

// These are the keys expected when the reach is everywhere and no desktop keys are given, as in
// x11Grab; in the portal case the desktop's Meta+F9 replaces them.
const QString ours = QStringLiteral("Ctrl+Alt+Shift+Super+Q");
const QString noneReminder = QStringLiteral("No global shortcut on this desktop");

INSTANTIATE_TEST_SUITE_P(
    Reaches, ShortcutTexts,
    ::testing::Values(
        ReachCase{"x11Grab", ShortcutReach::everywhere, {}, ours, "Toggle with " + ours, ours + " starts and pauses"},
        ReachCase{"portal", ShortcutReach::everywhere, "Meta+F9", "Meta+F9", "Toggle with Meta+F9", "Meta+F9 starts"},
        ReachCase{"waitingForTheDesktop", ShortcutReach::pending, {}, {}, noneReminder, "Waiting for the desktop"},
        ReachCase{"xwaylandGrab",
                  ShortcutReach::focusedWindowOnly,
                  {},
                  {},
                  noneReminder,
                  "This desktop gives HushNow no global shortcut"},
        ReachCase{"taken", ShortcutReach::none, {}, {}, noneReminder, "No global shortcut: " + ours}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliderAccessibility, ReadsTheValueWithItsUnitAndSetsIt) {
    // The range is 1 to 500, and the formatter builds the accessible Value text, so 40 reads as
    // "40 ms".
    LabelledSlider row(QStringLiteral("Attack"), 1, 500, [](double v) { return QString::number(v) + " ms"; });
    row.setValue(40);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(row.slider());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Attack"));
    EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("40 ms"));
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 40);
    EXPECT_EQ(value->minimumValue().toDouble(), 1);
    EXPECT_EQ(value->maximumValue().toDouble(), 500);
    // Set from a screen reader: reported like a drag, clamped into the range.
    QSignalSpy edited(&row, &LabelledSlider::valueEdited);
    // 9000 is above the maximum, so exactly one valueEdited is emitted and it carries 500.
    value->setCurrentValue(9000.0);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.first().first().toDouble(), 500);
    // Disabled (a setting the school manages), it stays put for a screen reader as for a finger.
    row.setEnabled(false);
    // While disabled, this emits nothing and the value stays at 500.
    value->setCurrentValue(100.0);
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(value->currentValue().toDouble(), 500);
}

TEST(SwitchAccessibility, ReadsTheStateAndFlipsLikeAClick) {
    ToggleSwitch toggle;
    toggle.setAccessibleName(QStringLiteral("Listening"));
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::CheckBox);
    EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("Listening"));
    EXPECT_TRUE(view->state().checkable);
    EXPECT_FALSE(view->state().checked);
    QAccessibleActionInterface* actions = view->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Whoever acts on the switch listens to its clicks: a screen reader's
    // toggle must be one, not a silent change of the state.
    QSignalSpy clicked(&toggle, &ToggleSwitch::clicked);
    // The toggle action has to come out as one clicked(true) and leave the switch checked.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_TRUE(clicked.first().first().toBool());
    EXPECT_TRUE(view->state().checked);
    toggle.setEnabled(false);
    // When disabled, the toggle action produces no click.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicked.size(), 1);
}

TEST(TrayReadout, IsDrawnInThePixelsOfTheScreen) {
    for (const double ratio : {1.0, 1.5, 2.0}) {
        // The readout is drawn at a logical size of 22; its single pixmap is 22 × ratio wide, so
        // 22, 33 and 44 pixels for ratios 1, 1.5 and 2.
        const QIcon icon = StatusIcon::number(QStringLiteral("-42"), Qt::white, 22, ratio);
        const QList<QSize> sizes = icon.availableSizes();
        ASSERT_EQ(sizes.size(), 1) << ratio;
        EXPECT_EQ(sizes.front().width(), std::lround(22 * ratio)) << ratio;
    }
}

TEST(SignOnMixedScaleScreens, CoversEveryScreenExactly) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QTemporaryDir folder;
    Settings settings(folder.filePath(QStringLiteral("settings.json")));
    // With every screen chosen, the controller makes one window per screen, in the order of
    // QGuiApplication::screens(), which the loop below checks.
    settings.setOverlayOnAllScreens(true);
    // The level is always an empty snapshot and the second callback always false; only where the
    // windows go is tested here.
    OverlayController controller(settings, OverlaySource{[] { return LevelSnapshot{}; }, [] { return false; }});
    controller.show();
    const std::vector<OverlayWindow*> windows = controller.windows();
    ASSERT_EQ(windows.size(), 2u);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        QScreen* screen = QGuiApplication::screens().at(static_cast<int>(i));
        EXPECT_EQ(windows[i]->screen(), screen) << screen->name().toStdString();
        EXPECT_EQ(windows[i]->geometry(), screen->geometry()) << screen->name().toStdString();
        EXPECT_EQ(windows[i]->devicePixelRatio(), screen->devicePixelRatio()) << screen->name().toStdString();
    }
    // The sign's window says what it shows.
    QAccessibleInterface* sign = QAccessible::queryAccessibleInterface(windows.front());
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->text(QAccessible::Name), settings.overlayMessage());
    controller.hide(false);
}

// The sign on the one screen chosen, at that screen's own scale, its message a
// share of that screen's height.
TEST(SignOnMixedScaleScreens, GoesOnlyToTheChosenScreenAtItsScale) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QTemporaryDir folder;
    Settings settings(folder.filePath(QStringLiteral("settings.json")));
    settings.setOverlayOnAllScreens(false);
    OverlayController controller(settings, OverlaySource{[] { return LevelSnapshot{}; }, [] { return false; }});
    for (const char* name : {"Projector", "Laptop"}) {
        SCOPED_TRACE(name);
        // The screen is chosen by name, and the same controller is shown again for each name, so
        // each pass has to move the sign rather than add a second window.
        settings.setOverlayScreens(QString::fromLatin1(name));
        controller.show();
        const std::vector<OverlayWindow*> windows = controller.windows();
        ASSERT_EQ(windows.size(), 1u);
        QScreen* screen = windows.front()->targetScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->name(), QString::fromLatin1(name));
        EXPECT_EQ(windows.front()->geometry(), screen->geometry());
        EXPECT_EQ(windows.front()->devicePixelRatio(), screen->devicePixelRatio());
        const QSizeF size(windows.front()->view()->size());
        // The view fills the window, so its size equals the screen's geometry size in logical
        // pixels.
        EXPECT_EQ(size, QSizeF(screen->geometry().size()));
        const OverlayLayout layout = OverlayLayout::make(size, OverlayContent::make(settings, LevelSnapshot{}));
        // The message's cap height, as a share of the screen's height, must reach
        // OverlayLayout::minimumCapHeightShare on both screens despite their different scales.
        EXPECT_GE(QFontMetricsF(layout.message.font).capHeight() / size.height(), OverlayLayout::minimumCapHeightShare);
        controller.hide(false);
    }
}

}  // namespace
}  // namespace hushnow
