/*
 * Checks that `BandMetersRow` asks to repaint exactly the screen area a new frame changes. Each
 * case shows the row with one frame and renders it to an image. It then sets a second frame while
 * an event filter records every paint region. The test requires each pixel that differs to lie in
 * that region, and requires that repainting only that region over the old image gives the new
 * image. All cases run in both the full and the compact form.
 */
#include "app/ui/graphs/BandMetersRow.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace hushnow {
namespace {

// Builds a frame of 64 bins at -140 whose low, voice and high band levels come from `levels`;
// nullopt stands for no frame at all.
std::optional<SpectrumFrame> frame(std::optional<std::array<double, 3>> levels) {
    if (!levels) return std::nullopt;
    SpectrumFrame f(std::vector<float>(64, -140.0f), 48000);
    f.lowDb = (*levels)[0];
    f.voiceDb = (*levels)[1];
    f.highDb = (*levels)[2];
    return f;
}

// Renders through the row's own `paint` into a transparent image, so the before and after pictures
// hold only what the row draws.
QImage picture(const BandMetersRow& row) {
    QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    row.paint(p, QSizeF(row.size()));
    return image;
}

// Collects the regions the row is asked to repaint.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on to the row, so recording changes nothing that is
        // painted.
        return false;
    }
};

// A new frame repaints only what it changes on screen, and all of it:
// every pixel that differs between the old and the new picture lies in the
// repainted region, and painting just that region over the old picture
// gives the new one (nothing there is skipped).
TEST(BandMetersRowRepaint, ANewFrameRepaintsExactlyWhatItChanges) {
    using Levels = std::optional<std::array<double, 3>>;
    struct Case {
        const char* what;
        Levels before, after;
        bool repaints;
    };
    const Case cases[] = {
        {"one band's number and bar", Levels{{-50, -30, -70}}, Levels{{-50, -24, -70}}, true},
        {"a bar moves, its number reads the same", Levels{{-50, -30.2, -70}}, Levels{{-50, -29.6, -70}}, true},
        {"every band changes", Levels{{-50, -30, -70}}, Levels{{-12, -8, -33}}, true},
        {"silence to sound", std::nullopt, Levels{{-50, -30, -70}}, true},
        {"sound to silence", Levels{{-50, -30, -70}}, std::nullopt, true},
        {"below the meters' floor to silence", Levels{{-100, -95, -90}}, std::nullopt, true},
        {"the same frame again", Levels{{-50, -30, -70}}, Levels{{-50, -30, -70}}, false},
    };
    for (bool compact : {false, true})
        for (const Case& c : cases) {
            BandMetersRow row;
            row.setCompact(compact);
            // The width is fixed at 348 and the height is the size hint taken after `setCompact`,
            // so each form gets its own height.
            row.resize(348, row.sizeHint().height());
            row.setFrame(frame(c.before));
            row.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
            // Lets the paints from showing the window finish before the recorder is installed, so
            // they are not counted against the new frame.
            QApplication::processEvents();
            const QImage before = picture(row);

            PaintRecorder recorder;
            row.installEventFilter(&recorder);
            row.setFrame(frame(c.after));
            QApplication::processEvents();
            row.removeEventFilter(&recorder);
            const QImage after = picture(row);
            const QRegion& painted = recorder.painted;
            // Only "the same frame again" may produce no paint event at all; every other case must
            // produce one.
            EXPECT_EQ(!painted.isEmpty(), c.repaints) << c.what << (compact ? ", compact" : "");

            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    if (before.pixel(x, y) != after.pixel(x, y)) {
                        ASSERT_TRUE(painted.contains(QPoint(x, y)))
                            << c.what << (compact ? ", compact" : "") << ": (" << x << ", " << y << ") not repainted";
                    }
                }
            }

            // Simulates a partial repaint: the painted region is cleared to transparent with
            // Source mode, then `paint` draws over it with the region as its third argument.
            // Anything `paint` skipped inside the region would leave `patched` different from
            // `after`.
            QImage patched = before;
            {
                QPainter p(&patched);
                p.setClipRegion(painted);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(patched.rect(), Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                row.paint(p, QSizeF(row.size()), painted);
            }
            EXPECT_EQ(patched, after) << c.what << (compact ? ", compact" : "");
        }
}

}  // namespace
}  // namespace hushnow
