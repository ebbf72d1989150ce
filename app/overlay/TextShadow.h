#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>

namespace hushnow {

struct MessageFit;

// The soft shadow under the sign's message: the lines in black, blurred.
// Made once per message and size; drawing it is one image copy.
struct TextShadow {
    QImage image;     // black with the shadow's alpha, at the screen's pixel ratio
    QPointF topLeft;  // where to draw it, in the same coordinates as the text

    bool isNull() const { return image.isNull(); }

    // For `fit` drawn line by line, centred, in `textRect`; offset by
    // `offset` and blurred by about `radius` points.
    static TextShadow make(const MessageFit& fit, const QRectF& textRect, double radius, QPointF offset, double opacity,
                           qreal devicePixelRatio);

    // Three passes of a box blur of half-width `halfWidth` over the alpha of
    // an Alpha8 image: close to a Gaussian.
    static void blur(QImage& alpha8, int halfWidth);
};

}  // namespace hushnow
