#pragma once

// What the interface benchmarks count: the layout, paint and timer events the
// event loop delivers.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>

namespace hushnow::bench {

// Layout passes (a layout request handled by any widget), paint events with
// the pixels they cover, and timer events, as the event loop delivers them.
class EventCount final : public QObject {
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }

    long layouts = 0;
    long paints = 0;
    double paintedPixels = 0;
    long timers = 0;

    void reset() {
        layouts = paints = timers = 0;
        paintedPixels = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::LayoutRequest:
                ++layouts;
                break;
            case QEvent::Paint:
                ++paints;
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                    paintedPixels += static_cast<double>(r.width()) * r.height();
                break;
            case QEvent::Timer:
                ++timers;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace hushnow::bench
