// What one refresh of the sign repaints: only the parts that changed, and
// the whole display only when the backdrop's colour did.

#include "app/overlay/OverlayContent.h"
#include "app/overlay/OverlayLayout.h"
#include "app/overlay/OverlayView.h"
#include "app/platform/Clock.h"
#include "tests/overlay/OverlayTestApplication.h"

#include <QScreen>
#include <QTest>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

double area(const QRegion& region) {
    double sum = 0;
    for (const QRect& r : region) sum += static_cast<double>(r.width()) * r.height();
    return sum;
}

class OverlayRepaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.setShowLevelOnOverlay(true);
        settings.setOverlayReactsToLevel(true);
        snapshot.envelopeDb = snapshot.rawEnvelopeDb = -40;
        view = std::make_unique<OverlayView>(settings, OverlaySource{[this] { return snapshot; }, [] { return true; }},
                                             clock);
        view->resize(1200, 900);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        nextRefresh();  // the first shows everything
    }

    // Waits for the view's next refresh and returns what it repainted.
    QRegion nextRefresh() {
        int seen = 0;
        const auto connection = QObject::connect(view.get(), &OverlayView::refreshed, [&seen] { ++seen; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen > 0; }, 5000));
        QObject::disconnect(connection);
        return view->lastRefreshRegion();
    }

    OverlayLayout layout() const {
        return OverlayLayout::make(QSizeF(view->size()), OverlayContent::make(settings, snapshot));
    }

    test::ScratchSettings scratch;
    Settings& settings = *scratch.settings;
    ManualClock clock{100};
    LevelSnapshot snapshot;
    std::unique_ptr<OverlayView> view;
};

TEST_F(OverlayRepaintTest, RepaintsWhatChangedAndTheWholeDisplayOnlyForANewBackdrop) {
    // Nothing moved, not even the hand (the clock stands still).
    EXPECT_TRUE(nextRefresh().isEmpty());

    // The hand breathes (far enough to change its size by a visible step):
    // its square and nothing else.
    clock.advance(0.4);
    const OverlayLayout parts = layout();
    QRegion region = nextRefresh();
    EXPECT_TRUE(region.contains(parts.hand.center().toPoint()));
    EXPECT_FALSE(region.contains(parts.messageRect.center().toPoint()));
    EXPECT_FALSE(region.contains(parts.levelBlock->levelText.center().toPoint()));
    EXPECT_LT(region.boundingRect().height(), view->height() / 4);

    // A new level under the threshold: the level's text and bar, not the
    // message, and the backdrop stays (no reduction, no tint).
    // (The bar's glide sets off at this refresh and moves at the next.)
    snapshot.envelopeDb = snapshot.rawEnvelopeDb = -35;
    region = nextRefresh();
    EXPECT_TRUE(region.contains(parts.levelBlock->levelText.center().toPoint()));
    clock.advance(0.03);
    region += nextRefresh();
    EXPECT_TRUE(region.contains(parts.levelBlock->bar.center().toPoint()));
    EXPECT_FALSE(region.contains(parts.messageRect.center().toPoint()));
    EXPECT_FALSE(region.contains(parts.hint->first.center().toPoint()));
    EXPECT_LT(area(region), area(view->rect()) / 3);

    // Over the threshold with gain reduction: the backdrop reddens (gliding
    // from the next refresh on), so all of it.
    snapshot.envelopeDb = snapshot.rawEnvelopeDb = -10;
    snapshot.gainReductionDb = 9;
    nextRefresh();
    clock.advance(0.05);
    EXPECT_EQ(nextRefresh(), QRegion(view->rect()));
}

// The picture the partial repaints leave on screen is the picture a full
// redraw of the same moment makes: nothing stale is left behind.
TEST_F(OverlayRepaintTest, PartialRepaintsLeaveTheSamePictureAsAFullRedraw) {
    struct Step {
        double envelopeDb;
        double gainReductionDb;
        double seconds;
    };
    for (const Step& step : {Step{-35, 0, 0.1}, Step{-30, 0, 0.03}, Step{-20, 3, 0.2}, Step{-12, 7.5, 0.05},
                             Step{-12, 7.5, 0.4}, Step{-25, 1, 0.07}, Step{-45, 0, 0.3}, Step{-45, 0, 0.9}}) {
        snapshot.envelopeDb = snapshot.rawEnvelopeDb = step.envelopeDb;
        snapshot.gainReductionDb = step.gainReductionDb;
        snapshot.isOver = step.gainReductionDb > 0;
        clock.advance(step.seconds);
        nextRefresh();
        QCoreApplication::processEvents();  // the repaint
    }
    // The clock stands still from here, so later refreshes change nothing.
    QCoreApplication::processEvents();
    const QImage onScreen = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage redrawn = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), redrawn.size());
    EXPECT_TRUE(onScreen == redrawn);
}

// A level jumping between quiet and loud at every refresh would turn the
// whole backdrop red and back 15 times a second: it may turn back only every
// 0.2 s, which keeps it under three flashes a second.
TEST_F(OverlayRepaintTest, TheBackdropNeverFlashesMoreThanThreeTimesASecond) {
    const auto backdropRed = [this] { return qRed(view->grab().toImage().pixel(2, 2)); };
    std::vector<int> reds;
    for (int refresh = 0; refresh < 45; ++refresh) {  // three seconds
        snapshot.gainReductionDb = refresh % 2 == 0 ? 18 : 0;
        snapshot.envelopeDb = snapshot.rawEnvelopeDb = refresh % 2 == 0 ? 0 : -40;
        clock.advance(1.0 / OverlayView::refreshesPerSecond);
        nextRefresh();
        reds.push_back(backdropRed());
    }
    // Where the red turned from rising to falling or back.
    std::vector<int> turns;
    int direction = 0;
    for (std::size_t i = 1; i < reds.size(); ++i) {
        const int d = reds[i] > reds[i - 1] ? 1 : reds[i] < reds[i - 1] ? -1 : 0;
        if (d == 0) continue;
        if (direction != 0 && d != direction) turns.push_back(static_cast<int>(i));
        direction = d;
    }
    EXPECT_GE(*std::max_element(reds.begin(), reds.end()), 100);  // it did redden
    for (std::size_t i = 1; i < turns.size(); ++i)
        EXPECT_GE(turns[i] - turns[i - 1], 3) << "turns at refreshes " << turns[i - 1] << " and " << turns[i];
    EXPECT_LE(turns.size(), 15u);
}

// The high-contrast look: pure white on opaque black, whatever the dimming,
// the tint or the level's colour would be; grey only where edges are
// smoothed.
TEST_F(OverlayRepaintTest, TheHighContrastLookIsWhiteOnOpaqueBlackWithNoColour) {
    settings.setOverlayOpacity(0.3);
    settings.setOverlayHighContrast(true);
    snapshot.envelopeDb = snapshot.rawEnvelopeDb = -5;
    snapshot.gainReductionDb = 12;
    clock.advance(1);
    nextRefresh();
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(2, 2), qRgba(0, 0, 0, 255));
    int white = 0, coloured = 0, translucent = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) != 255) ++translucent;
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 2) ++coloured;
            if (p == qRgba(255, 255, 255, 255)) ++white;
        }
    }
    EXPECT_EQ(translucent, 0);
    EXPECT_EQ(coloured, 0);
    // The message's strokes are solid white.
    const OverlayLayout parts = layout();
    const QImage message = image.copy(parts.messageRect.toAlignedRect());
    int messageWhite = 0;
    for (int y = 0; y < message.height(); ++y)
        for (int x = 0; x < message.width(); ++x) messageWhite += message.pixel(x, y) == qRgba(255, 255, 255, 255);
    EXPECT_GT(messageWhite, message.width() * message.height() / 20);
    EXPECT_GT(white, messageWhite);
}

}  // namespace
}  // namespace hushnow

namespace hushnow {
namespace {

// Beside a publisher the sign refreshes inside every other publishing tick
// (15 of 30 a second) rather than waking the program on a clock of its own;
// when the publishing stops, its own clock takes over, and off screen the
// ticks do nothing.
TEST(OverlayViewRefreshTest, FollowsThePublishingAndFallsBackToItsOwnClock) {
    test::ScratchSettings scratch;
    ManualClock clock{100};
    LevelSnapshot snapshot;
    snapshot.envelopeDb = snapshot.rawEnvelopeDb = -40;
    std::function<void()> publish;
    OverlaySource source{[&snapshot] { return snapshot; }, [] { return true; },
                         [&publish](QObject*, std::function<void()> slot) {
                             publish = std::move(slot);
                             return QMetaObject::Connection();
                         },
                         30};
    OverlayView view(*scratch.settings, source, clock);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(publish);

    int refreshes = 0;
    QObject::connect(&view, &OverlayView::refreshed, [&refreshes] { ++refreshes; });
    // The ticks come one after another with no event handled between them,
    // so every refresh counted here happened inside a tick.
    for (int tick = 0; tick < 30; ++tick) publish();
    EXPECT_EQ(refreshes, 15);

    refreshes = 0;
    EXPECT_TRUE(QTest::qWaitFor([&refreshes] { return refreshes >= 3; }, 5000));

    view.hide();
    refreshes = 0;
    for (int tick = 0; tick < 10; ++tick) publish();
    EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace hushnow
