/*
 * Keeps one drawn layer as an image. picture runs the caller's draw only when the logical size,
 * the pixel ratio, the pixel size or the caller's key differs from the last call. putUnder copies
 * that image over the device's pixels at its top left, and putOver blends it onto them. Each
 * KeptLayer holds a single image, so each separate layer needs its own instance.
 */
#include "app/ui/graphs/KeptLayer.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace hushnow {

const QImage& KeptLayer::picture(const QPainter& painter, QSizeF size, std::vector<double> key,
                                 const std::function<void(QPainter&)>& draw) {
    // A painter with no device is taken as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Rounded up to whole pixels, e.g. 100.5 x 50 at ratio 2 gives 201 x 100.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)),
                       static_cast<int>(std::ceil(size.height() * ratio)));
    // An empty area drops the image; both put methods skip the null result.
    if (pixels.isEmpty()) {
        image_ = QImage();
        return image_;
    }
    if (image_.isNull() || size != size_ || image_.size() != pixels || image_.devicePixelRatio() != ratio ||
        key != key_) {
        // A new image is made only when the pixel size changes; otherwise the old one is cleared
        // and reused.
        if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        // Cleared to transparent so putOver blends only what draw paints.
        image_.fill(Qt::transparent);
        QPainter imagePainter(&image_);
        draw(imagePainter);
        size_ = size;
        key_ = std::move(key);
    }
    return image_;
}

void KeptLayer::putUnder(QPainter& painter, QSizeF size, std::vector<double> key,
                         const std::function<void(QPainter&)>& draw) {
    const QImage& image = picture(painter, size, std::move(key), draw);
    if (image.isNull()) return;
    // A copy, not a blend: cheaper, and the same over a cleared device.
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), image);
    // The previous mode is restored so the painter's later drawing blends as before.
    painter.setCompositionMode(mode);
}

void KeptLayer::putOver(QPainter& painter, QSizeF size, std::vector<double> key,
                        const std::function<void(QPainter&)>& draw) {
    const QImage& image = picture(painter, size, std::move(key), draw);
    if (!image.isNull()) painter.drawImage(QPointF(0, 0), image);
}

}  // namespace hushnow
