#include "app/ui/graphs/WorkerCanvas.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>

#include <cmath>

namespace hushnow {

void WorkerCanvas::paint(QWidget& widget, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = widget.devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(widget.width() * ratio)),
                       static_cast<int>(std::ceil(widget.height() * ratio)));
    if (pixels.isEmpty()) return;
    if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);

    const auto drawImage = [this, &draw] {
        image_.fill(Qt::transparent);
        QPainter painter(&image_);
        draw(painter);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool && !pool->contains(QThread::currentThread())) {
        QSemaphore done;
        pool->start([&] {
            drawImage();
            done.release();
        });
        done.acquire();
    } else {
        drawImage();  // already on a worker, or the pool is gone (at exit)
    }
    QPainter(&widget).drawImage(QPointF(0, 0), image_);
}

}  // namespace hushnow
