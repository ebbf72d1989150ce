/*
 * Tests the hover-help chain: info() attaches a title and detail to a control, so that entering
 * the control fills an InfoHint and leaving it clears the hint. InfoStrip shows the hint or a
 * fallback text. enter and leave send the hover events directly, so no real pointer or window is
 * needed.
 */
#include "app/ui/controls/InfoHint.h"
#include "app/ui/controls/InfoHover.h"
#include "app/ui/controls/InfoStrip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

void enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

struct TwoHoveredControls : ::testing::Test {
    QWidget window;
    InfoHint hint;
    // Both controls share one hint, as neighbouring controls in a view would.
    QWidget* ratio = info(new QWidget(&window), &hint, "Ratio", "How hard it pulls down.");
    QWidget* knee = info(new QWidget(&window), &hint, "Knee", "How sharply it bends.");
};

TEST_F(TwoHoveredControls, EnteringSetsAndLeavingClears) {
    EXPECT_FALSE(hint.title());
    enter(ratio);
    ASSERT_TRUE(hint.title() && hint.detail());
    EXPECT_EQ(*hint.title(), "Ratio");
    EXPECT_EQ(*hint.detail(), "How hard it pulls down.");
    leave(ratio);
    EXPECT_FALSE(hint.title());
    EXPECT_FALSE(hint.detail());
}

TEST_F(TwoHoveredControls, LeavingAfterANeighbourTookTheHintKeepsTheNeighbours) {
    enter(ratio);
    enter(knee);  // the pointer crossed onto the knee before the ratio's leave arrived
    // A leave clears the hint only while it still shows that control's texts, so the knee's texts
    // survive the ratio's late leave.
    leave(ratio);
    ASSERT_TRUE(hint.title());
    EXPECT_EQ(*hint.title(), "Knee");
    EXPECT_EQ(*hint.detail(), "How sharply it bends.");
    leave(knee);
    EXPECT_FALSE(hint.title());
}

TEST_F(TwoHoveredControls, ADeletedHintIsLeftAlone) {
    auto* shortLived = new InfoHint;
    QWidget* control = info(new QWidget(&window), shortLived, "Gone", "soon");
    delete shortLived;
    // The test passes if hovering after the hint is deleted does not crash.
    enter(control);
    leave(control);
    SUCCEED();
}

TEST(InfoHintSignals, AnnouncesOnlyRealChanges) {
    InfoHint hint;
    QSignalSpy title(&hint, &InfoHint::titleChanged);
    QSignalSpy detail(&hint, &InfoHint::detailChanged);
    // Each text signals on its own: repeating the same pair emits nothing, and changing only the
    // detail emits only detailChanged.
    hint.set("A", "a");
    hint.set("A", "a");
    hint.set("A", "b");
    EXPECT_EQ(title.count(), 1);
    EXPECT_EQ(detail.count(), 2);
}

TEST(InfoStripText, ShowsTheHintOnlyWithBothTextsAndOtherwiseTheFallback) {
    InfoHint hint;
    InfoStrip strip(&hint, "Point at anything to see what it does.");
    EXPECT_FALSE(strip.showsHint());
    EXPECT_EQ(strip.shownDetail(), "Point at anything to see what it does.");
    hint.setTitle("Ratio");
    // A title alone is not enough; the strip waits for both texts.
    EXPECT_FALSE(strip.showsHint());
    hint.setDetail("How hard it pulls down.");
    EXPECT_TRUE(strip.showsHint());
    EXPECT_EQ(strip.shownTitle(), "Ratio");
    EXPECT_EQ(strip.shownDetail(), "How hard it pulls down.");
    hint.clear();
    EXPECT_FALSE(strip.showsHint());
    // The strip keeps a minimum height whether it shows a hint or the fallback.
    EXPECT_GE(strip.minimumHeight(), 34);
}

}  // namespace
}  // namespace hushnow
