#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>

class QPainter;

namespace hushnow {

// The sign's hand symbol, drawn once for each size it breathes through and
// then copied: drawing a large glyph anew at every refresh (shaping it,
// rasterizing it at a new scale) was most of what a refresh of the sign cost.
// Sizes are kept in steps of half a device pixel, too small to see, so a
// breath passes through a few dozen of them.
class HandImages {
public:
    explicit HandImages(QString symbolName) : symbolName_(std::move(symbolName)) {}

    // `scale` moved to the nearest step for a symbol `side` across at `dpr`.
    static double steppedScale(double scale, double side, double dpr);

    // Draws the symbol white at `opacity`, filling `box` scaled by `scale`
    // about its centre. `scale` must be a stepped one.
    void draw(QPainter& painter, const QRectF& box, double scale, double opacity, double symbolSize);

private:
    struct Kept {
        QImage image;
        QPointF at;  // where its top left goes, on a whole device pixel
    };
    const Kept& kept(const QRectF& box, double scale, double symbolSize, double dpr);

    QString symbolName_;
    QRectF box_;
    double dpr_ = 0;
    std::map<long, Kept> byStep_;
};

}  // namespace hushnow
