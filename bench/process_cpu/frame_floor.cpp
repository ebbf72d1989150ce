// What any Qt Widgets program pays on this machine for the clocks and frames
// HushNow keeps, with no work of its own: a window on the X server woken 30
// times a second, and optionally repainting a small bar (the size of one of
// the popover's meters) at each tick and halfway between (60 frames a
// second). bench/process_cpu/cpu-table runs it beside HushNow, so the figures
// show how much of HushNow's cost is this floor.
//
//   hushnow-frame-floor [FRAMES_PER_TICK]   (0: the clock alone; 1 or 2)
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

class Bar final : public QWidget {
public:
    Bar() { setAttribute(Qt::WA_OpaquePaintEvent); }
    void step() {
        filled_ = (filled_ + 7) % width();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.fillRect(QRect(0, 0, filled_, height()), QColor(52, 199, 89));
    }

private:
    int filled_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int framesPerTick = argc > 1 ? std::atoi(argv[1]) : 0;
    constexpr int tickMs = 33;
    QWidget window;
    window.setWindowTitle(QStringLiteral("frame floor"));
    window.resize(380, 200);
    auto* bar = new Bar;
    bar->setParent(&window);
    bar->setGeometry(16, 90, 348, 20);
    window.show();
    QTimer tick, halfway;
    tick.setTimerType(Qt::PreciseTimer);
    halfway.setTimerType(Qt::PreciseTimer);
    halfway.setSingleShot(true);
    QObject::connect(&halfway, &QTimer::timeout, bar, &Bar::step);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (framesPerTick >= 1) bar->step();
        if (framesPerTick >= 2) halfway.start(tickMs / 2);
    });
    tick.start(tickMs);
    return app.exec();
}
