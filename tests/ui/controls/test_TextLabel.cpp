#include "app/ui/controls/TextLabel.h"
#include "app/ui/style/Theme.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace hushnow {
namespace {

// A live label keeps one size through its changing texts, widens once for a
// text wider than anything before, and measures again when its font changes.
TEST(TextLabel, ReservedSizeHoldsWidensOnceAndFollowsTheFont) {
    TextLabel label("");
    label.setMonospaced(TextStyle::caption2);
    label.reserveSizeFor({"peak -99.9 dB"});
    const QSize reserved = label.size();
    const auto fits = [&](const QString& text) {
        return QFontMetrics(label.font()).horizontalAdvance(text) <= label.width();
    };
    ASSERT_TRUE(fits("peak -99.9 dB"));

    label.setReservedText("peak -9.9 dB");
    EXPECT_EQ(label.size(), reserved) << "a narrower text keeps the size";

    label.setReservedText("peak -120.5 dB");
    EXPECT_GT(label.width(), reserved.width());
    EXPECT_TRUE(fits("peak -120.5 dB"));
    const QSize widened = label.size();
    label.setReservedText("peak -99.9 dB");
    EXPECT_EQ(label.size(), widened) << "the widest text so far is kept";

    QFont larger = label.font();
    larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
    label.setFont(larger);
    EXPECT_TRUE(fits("peak -120.5 dB")) << "measured again in the new font";
    const QSize inLarger = label.size();
    label.setReservedText("peak -100.5 dB");
    EXPECT_EQ(label.size(), inLarger);
    label.setReservedText("peak -1000.5 dB");
    EXPECT_TRUE(fits("peak -1000.5 dB")) << "a wider text in the new font widens it again";
}

}  // namespace
}  // namespace hushnow
