#pragma once

#include <QImage>

#include <functional>

class QPainter;
class QRect;
class QRegion;
class QWidget;

namespace hushnow {

// Where a widget paints its picture: images painted on a worker of Qt's
// global thread pool while the main thread waits, then put on the widget as
// they are. Qt's raster engine splits every fill of more than about a hundred
// spans into jobs for that pool and waits for them, unless it is painting on
// one of the pool's own threads; large antialiased shapes are such fills, and
// handing each one over costs far more than filling it. Painted on the
// worker, a whole picture costs one hand-over. The main thread waits
// throughout, so the painting reads the widget and its state as if it ran on
// the main thread. Call from the widget's paintEvent.
class WorkerCanvas {
public:
    // Paints `draw` on a transparent image of `widget`'s size and pixel
    // ratio, then the image over `widget`.
    void paint(QWidget& widget, const std::function<void(QPainter&)>& draw);

    // The same for a picture whose first layer sets every pixel of the image
    // (it is put in CompositionMode_Source): the image is not cleared first.
    // On a widget marked Qt::WA_OpaquePaintEvent (its picture is opaque) the
    // image is copied in place of what was there, not blended over it.
    void paintCovering(QWidget& widget, const std::function<void(QPainter&)>& draw);

    // For a widget whose painting sets every pixel it covers (it starts by
    // filling with CompositionMode_Source): paints `draw` once for each
    // rectangle of `region`, clipped to it, on an image of the whole widget
    // (kept, so that no image is made per repaint), and copies those
    // rectangles onto `widget` in place of what was there.
    void paintRegion(QWidget& widget, const QRegion& region, const std::function<void(QPainter&, const QRect&)>& draw);

private:
    void paintRects(const QRegion& region, const std::function<void(QPainter&, const QRect&)>& draw);
    void copyOnto(QWidget& widget, const QRegion& region) const;
    // Runs `job` on the pool's worker and waits for it; here instead when
    // already on a worker, when the pool is gone at exit, or for an image of
    // a few dozen rows (the popover's small graphs), whose fills stay under
    // the size Qt splits, so the hand-over would cost more than it saves.
    static void onWorker(QSize pixels, const std::function<void()>& job);
    static constexpr int smallHeight = 80;
    void paintWhole(QWidget& widget, const std::function<void(QPainter&)>& draw, bool clear);

    QImage image_;
};

}  // namespace hushnow
