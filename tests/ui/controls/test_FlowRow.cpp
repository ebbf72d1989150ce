/*
 * Tests FlowRow's wrapping arithmetic and the layout built on it. measure and place both walk the
 * children left to right, with the spacing after each child, and start a new row when the next
 * child would pass the width limit. The row's height is its tallest child. The layout test checks
 * that real widgets land where place says and that hidden widgets are skipped.
 */
#include "app/ui/controls/FlowRow.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace hushnow {
namespace {

using Sizes = std::vector<QSizeF>;

TEST(FlowRowMeasure, WrapsWhenTheNextChildWouldPassTheLimit) {
    struct Case {
        const char* what;
        std::optional<double> proposed;
        Sizes sizes;
        QSizeF expected;
    };
    // Without a proposal the width is the sum of widths plus spacing after each child: 50+10+60+10
    // = 130. With a proposal the width is the proposal itself. At 110, the second child would
    // reach 50+10+60 = 120, so it wraps and the height becomes 20+10+24.
    const std::vector<Case> cases{
        {"no children", 200, {}, {200, 0}},
        {"no children, no proposal", std::nullopt, {}, {0, 0}},
        {"one row; the width without a proposal includes the trailing spacing",
         std::nullopt,
         {{50, 20}, {60, 24}},
         {50 + 10 + 60 + 10, 24}},
        {"fits exactly", 120, {{50, 20}, {60, 20}}, {120, 20}},
        {"second child wraps", 110, {{50, 20}, {60, 24}}, {110, 20 + 10 + 24}},
        {"three rows", 60, {{50, 10}, {50, 12}, {50, 14}}, {60, 10 + 10 + 12 + 10 + 14}},
        {"first child wider than the limit stays on the first row", 40, {{100, 20}, {30, 10}}, {40, 20 + 10 + 10}},
        {"row height is the tallest child of the row", 200, {{50, 10}, {50, 30}, {50, 20}}, {200, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(FlowRow::measure(c.proposed, c.sizes, 10), c.expected) << c.what;
}

TEST(FlowRowPlace, WalksLikeTheMeasureFromTheBoundsCorner) {
    const Sizes sizes{{100, 20}, {30, 10}, {30, 16}, {30, 10}};
    // Inside a width of 80, the second and third children fit together (30+10+30 = 70), but adding
    // the fourth would reach 110, so it wraps below the 16-tall second row.
    const auto corners = FlowRow::place(QRectF(5, 7, 80, 100), sizes, 10);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], QPointF(5, 7));  // too wide, but no empty row before it
    EXPECT_EQ(corners[1], QPointF(5, 7 + 20 + 10));
    EXPECT_EQ(corners[2], QPointF(5 + 30 + 10, 37));
    EXPECT_EQ(corners[3], QPointF(5, 37 + 16 + 10));
}

// The layout places real widgets as the arithmetic says and reports the
// height a width needs.
TEST(FlowRowLayout, PlacesWidgetsAndAnswersHeightForWidth) {
    QWidget host;
    auto* flow = new FlowRow(10, &host);
    std::vector<QWidget*> chips;
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QWidget;
        chip->setFixedSize(60, 18);
        flow->addWidget(chip);
        chips.push_back(chip);
    }
    // At 200 the row holds 60+10+60+10+60 = 200 exactly; at 140 the third chip wraps.
    EXPECT_EQ(flow->heightForWidth(200), 18);
    EXPECT_EQ(flow->heightForWidth(140), 18 + 10 + 18);
    // Three chips of 60 plus spacing after each give 210, matching measure with no proposal.
    EXPECT_EQ(flow->sizeHint(), QSize(3 * 70, 18));
    flow->setGeometry(QRect(0, 0, 140, 46));
    EXPECT_EQ(chips[0]->geometry(), QRect(0, 0, 60, 18));
    EXPECT_EQ(chips[1]->geometry(), QRect(70, 0, 60, 18));
    EXPECT_EQ(chips[2]->geometry(), QRect(0, 28, 60, 18));

    chips[1]->hide();  // a hidden chip takes no room
    flow->invalidate();
    flow->setGeometry(QRect(0, 0, 140, 46));
    // With the hidden chip skipped, the third chip moves up into the second slot.
    EXPECT_EQ(chips[2]->geometry(), QRect(70, 0, 60, 18));
}

}  // namespace
}  // namespace hushnow
