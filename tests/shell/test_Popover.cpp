// The popover: its place under the tray icon, its height on the screen, and
// the spectrum claim it holds while open, however it is closed.
#include "app/shell/Popover.h"
#include "app/shell/StatusItem.h"
#include "app/ui/navigation/AppNavigation.h"
#include "tests/shell/AppFixture.h"
#include "tests/shell/DesktopSession.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

namespace hushnow::test {
namespace {

using PopoverTest = AppFixture;

TEST_F(PopoverTest, OpeningAndClosingItTenTimesLeavesTheSpectrumClaimsAsTheyWere) {
    AppDelegate& app = launch();
    waitUntilDocked();
    AudioMonitor& monitor = app.monitor();
    // Another view holds a claim of its own throughout.
    monitor.addSpectrumClient();
    const int before = monitor.spectrumClients();

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        app.togglePopover();
        ASSERT_TRUE(app.popover()->isShown());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.popover()));
        EXPECT_TRUE(app.navigation().isPopoverShown());
        EXPECT_EQ(monitor.spectrumClients(), before + 1);
        EXPECT_TRUE(monitor.spectrum().isEnabled());

        if (round % 2 == 0) {
            app.togglePopover();
        } else {
            // A click somewhere else, as the user would.
            DesktopSession::click(QPoint(300, 700));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !app.popover()->isShown(); }, 5000));
        }
        EXPECT_FALSE(app.popover()->isShown());
        EXPECT_FALSE(app.navigation().isPopoverShown());
        EXPECT_EQ(monitor.spectrumClients(), before);
    }
    EXPECT_TRUE(monitor.spectrum().isEnabled());  // the other view still looks
    monitor.removeSpectrumClient();
    EXPECT_EQ(monitor.spectrumClients(), 0);
    EXPECT_FALSE(monitor.spectrum().isEnabled());
}

TEST_F(PopoverTest, HangsUnderTheTrayIconWithinTheScreen) {
    AppDelegate& app = launch();
    waitUntilDocked();
    const QRect icon = app.statusItem()->geometry();
    app.togglePopover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.popover()));
    const QRect frame = app.popover()->geometry();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(frame.top(), icon.bottom() + 1 + Popover::anchorGap);
    EXPECT_LE(frame.height(), available.height() - Popover::screenMargin);
    // As wide as the panel asks (the tray is at the right edge, so it is pushed left).
    EXPECT_EQ(frame.width(), app.popover()->content()->sizeHint().width() + 2);
    EXPECT_EQ(frame.right(), available.right());
    app.togglePopover();
}

TEST(PopoverFit, IsNeverTallerThanTheScreenLessAMargin) {
    auto* tall = new QWidget;
    tall->setMinimumSize(300, 4000);
    Popover popover(tall);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize fit = popover.fittingSize(screen);
    EXPECT_EQ(fit.height(), screen->availableGeometry().height() - Popover::screenMargin);
    EXPECT_GT(fit.width(), 300);  // and room for the scroll bar

    popover.showAt(QRect(), QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    EXPECT_EQ(popover.height(), fit.height());
    EXPECT_TRUE(screen->availableGeometry().contains(popover.geometry()));
    popover.close();
}

struct PlacementCase {
    const char* name;
    QRect anchor;
    QPoint pointer;
    QPoint topLeft;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PopoverPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PopoverPlacement, FollowsTheTray) {
    const PlacementCase& c = GetParam();
    const QRect available(0, 0, 1920, 1080);
    EXPECT_EQ(Popover::placement(QSize(400, 600), c.anchor, c.pointer, available).topLeft(), c.topLeft);
}

INSTANTIATE_TEST_SUITE_P(Trays, PopoverPlacement,
                         ::testing::Values(
                             // Centred under an icon in a top tray.
                             PlacementCase{"topMiddle", QRect(900, 0, 24, 24), QPoint(), QPoint(711, 28)},
                             // Pushed in from the right edge.
                             PlacementCase{"topRight", QRect(1890, 0, 24, 24), QPoint(), QPoint(1520, 28)},
                             // Pushed in from the left edge.
                             PlacementCase{"topLeft", QRect(4, 0, 24, 24), QPoint(), QPoint(0, 28)},
                             // Above an icon in a bottom tray.
                             PlacementCase{"bottomRight", QRect(1890, 1050, 24, 24), QPoint(), QPoint(1520, 446)},
                             // No position from the tray: at the pointer.
                             PlacementCase{"pointer", QRect(), QPoint(1000, 10), QPoint(800, 14)},
                             PlacementCase{"pointerLow", QRect(), QPoint(1000, 1070), QPoint(800, 466)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopoverTest, ItsTestButtonClosesItAndFlashesTheSign) {
    AppDelegate& app = launch();
    waitUntilDocked();
    app.togglePopover();
    ASSERT_TRUE(app.popover()->isShown());
    const auto buttons = app.popover()->content()->findChildren<QAbstractButton*>();
    const auto test = std::find_if(buttons.begin(), buttons.end(),
                                   [](QAbstractButton* b) { return b->text() == QStringLiteral("Test"); });
    ASSERT_NE(test, buttons.end());
    (*test)->click();
    EXPECT_FALSE(app.popover()->isShown());
    EXPECT_FALSE(app.navigation().isPopoverShown());
    EXPECT_EQ(app.monitor().spectrumClients(), 0);
    EXPECT_TRUE(app.overlay()->isVisible());
    app.overlay()->hide(false);
}

}  // namespace
}  // namespace hushnow::test
