/*
 * Paints a widget through a kept premultiplied image, on a thread-pool thread when the image is
 * tall enough while the calling thread waits, then copies the image onto the widget. paint clears
 * the image before drawing. paintCovering does not clear, and for opaque-paint widgets it copies
 * the result without blending. paintRegion redraws only the region's rectangles into the kept
 * image and copies just those. image_ is reallocated only when the widget's device-pixel size
 * changes.
 */
#include "app/ui/style/WorkerCanvas.h"

#include <QPainter>
#include <QRegion>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>

#include <cmath>

namespace hushnow {
namespace {

QSize pixelsOf(QSizeF size, qreal ratio) {
    // Each side is rounded up, so a 101-pixel width at ratio 1.25 (126.25) needs 127 pixels.
    return {static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))};
}

}  // namespace

void WorkerCanvas::onWorker(QSize pixels, const std::function<void()>& job) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // The job runs inline when there is no pool, when the current thread already belongs to the
    // pool (so it never waits on the pool from inside it), or when the image is no taller than
    // smallHeight.
    if (!pool || pool->contains(QThread::currentThread()) || pixels.height() <= smallHeight) {
        job();
        return;
    }
    // The semaphore starts at zero, so acquire blocks until the job releases it, and everything
    // captured by reference stays alive while the job runs.
    QSemaphore done;
    pool->start([&] {
        job();
        done.release();
    });
    done.acquire();
}

void WorkerCanvas::paint(QWidget& widget, const std::function<void(QPainter&)>& draw) {
    paintWhole(widget, draw, true);
}

void WorkerCanvas::paintCovering(QWidget& widget, const std::function<void(QPainter&)>& draw) {
    paintWhole(widget, draw, false);
}

void WorkerCanvas::paintWhole(QWidget& widget, const std::function<void(QPainter&)>& draw, bool clear) {
    const qreal ratio = widget.devicePixelRatioF();
    const QSize pixels = pixelsOf(QSizeF(widget.size()), ratio);
    if (pixels.isEmpty()) return;
    // The image is reallocated only on a size change; otherwise it keeps its pixels.
    if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    onWorker(pixels, [this, &draw, clear] {
        // Clearing happens inside the job, so it runs on the same thread as the drawing.
        if (clear) image_.fill(Qt::transparent);
        QPainter painter(&image_);
        draw(painter);
    });
    QPainter painter(&widget);
    // Source composition copies the image's pixels, alpha included, instead of blending them over
    // whatever the widget holds.
    if (!clear && widget.testAttribute(Qt::WA_OpaquePaintEvent))
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), image_);
}

void WorkerCanvas::paintRegion(QWidget& widget, const QRegion& region,
                               const std::function<void(QPainter&, const QRect&)>& draw) {
    // One image of the whole widget, kept, each rectangle painted into its
    // own place: no image is made per repaint.
    const qreal ratio = widget.devicePixelRatioF();
    const QSize pixels = pixelsOf(QSizeF(widget.size()), ratio);
    // An empty region has nothing to repaint, and the kept image stays as it is.
    if (pixels.isEmpty() || region.isEmpty()) return;
    if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    onWorker(pixels, [this, &region, &draw] { paintRects(region, draw); });
    copyOnto(widget, region);
}

void WorkerCanvas::paintRects(const QRegion& region, const std::function<void(QPainter&, const QRect&)>& draw) {
    QPainter painter(&image_);
    for (const QRect& rect : region) {
        painter.save();
        // Clipping each rectangle keeps draw from touching the rest of the kept image.
        painter.setClipRect(rect);
        draw(painter, rect);
        painter.restore();
    }
}

void WorkerCanvas::copyOnto(QWidget& widget, const QRegion& region) const {
    // The image's ratio maps logical rectangles to device pixels: (10, 10, 20, 20) at ratio 2
    // reads (20, 20, 40, 40).
    const qreal ratio = image_.devicePixelRatio();
    QPainter painter(&widget);
    // Source composition replaces the widget's pixels in each rectangle with the image's.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : region) {
        // Clipped to one rectangle, the copy is a plain blit.
        painter.setClipRect(rect);
        painter.drawImage(QRectF(rect), image_,
                          QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio));
    }
}

}  // namespace hushnow
