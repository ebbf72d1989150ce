#pragma once

#include <QImage>

#include <functional>

class QPainter;
class QWidget;

namespace hushnow {

// Where a graph widget paints its picture: an image painted on a worker of
// Qt's global thread pool while the main thread waits, then put on the widget
// in one copy. Qt's raster engine splits every fill of more than about a
// hundred spans into jobs for that pool and waits for them, unless it is
// painting on one of the pool's own threads; a graph's antialiased areas are
// such fills, and handing each one over costs far more than filling it.
// Painted on the worker, a whole graph costs one hand-over. The main thread
// waits throughout, so the painting reads the widget and its settings as if
// it ran on the main thread.
class WorkerCanvas {
public:
    // Paints `draw` on a transparent image of `widget`'s size and pixel
    // ratio, then the image onto `widget` (from its paintEvent).
    void paint(QWidget& widget, const std::function<void(QPainter&)>& draw);

private:
    QImage image_;
};

}  // namespace hushnow
