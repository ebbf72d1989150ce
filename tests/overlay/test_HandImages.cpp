// The breathing hand copied from kept images puts every pixel where drawing
// the symbol directly at that scale and opacity would.

#include "app/overlay/HandImages.h"
#include "app/overlay/OverlayLayout.h"
#include "app/overlay/OverlayPainting.h"
#include "app/ui/style/Symbols.h"
#include "tests/support/ImageDifference.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace hushnow {
namespace {

QImage blank(QSize size, double dpr) {
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(40, 10, 12));
    return image;
}

TEST(HandImagesTest, CopiesMatchTheSymbolDrawnInPlace) {
    struct Case {
        QPointF centre;
        double scale;
        double opacity;
        double dpr;
    };
    const double side = OverlayLayout::handSize;
    for (const Case& c : {Case{{100, 100}, 0.96, 0.75, 1}, Case{{100.5, 99.25}, 1.04, 1.0, 1},
                          Case{{101.3, 100.7}, 1.0, 0.9, 2}, Case{{100, 100}, 1.017, 0.8, 1.5}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.centre.x() << "," << c.centre.y()
                                        << " ratio " << c.dpr);
        const double scale = HandImages::steppedScale(c.scale, side, c.dpr);
        EXPECT_NEAR(scale, c.scale, 0.5 / (side * c.dpr));
        QRectF box(0, 0, side, side);
        box.moveCenter(c.centre);

        QImage direct = blank({200, 200}, c.dpr);
        {
            QPainter p(&direct);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.translate(box.center());
            p.scale(scale, scale);
            Symbols::draw(p, QRectF(-side / 2, -side / 2, side, side), QStringLiteral("hand.raised.fill"),
                          OverlayPainting::white(c.opacity), side);
        }
        HandImages hand(QStringLiteral("hand.raised.fill"));
        QImage copied = blank({200, 200}, c.dpr);
        for (int twice = 0; twice < 2; ++twice) {  // drawn anew, then from what was kept
            copied = blank({200, 200}, c.dpr);
            QPainter p(&copied);
            hand.draw(p, box, scale, c.opacity, side);
        }
        EXPECT_NE(test::largestDifference(direct, blank({200, 200}, c.dpr)), 0) << "the symbol was drawn";
        // Opacity applied to the copy rather than to the ink rounds a little differently.
        EXPECT_LE(test::largestDifference(direct, copied), 3);
    }
}

}  // namespace
}  // namespace hushnow
