#pragma once

#include "app/ui/controls/FrameSchedule.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QTimer>

namespace hushnow {

// The program's animation clock. Qt's own wakes the program every 16 ms on a
// timer of its own, apart from the publisher's ticks, so a live view's
// refresh and the animations' frames are separate wake-ups and repaints. This
// one draws a frame at each publishing tick, before the views refresh in that
// same wake-up, and one halfway between ticks (FrameSchedule): about the same
// frame rate, half the wake-ups, and each refresh repaints within a frame.
// Without ticks (not listening) it runs on a clock of its own at about 60
// frames a second. Animation time stays real time, so durations hold.
class TickAlignedAnimationDriver : public QAnimationDriver {
    Q_OBJECT
public:
    static constexpr double ownPeriodMs = 16;

    explicit TickAlignedAnimationDriver(double tickPeriodMs, QObject* parent = nullptr);

    // Connected to the publisher's tick signal before any view follows it.
    void publisherTicked();

protected:
    void start() override;
    void stop() override;

private:
    double nowMs() const;
    void drawFrame();
    void scheduleNext();

    FrameSchedule schedule_;
    QElapsedTimer clock_;
    QTimer timer_;
};

}  // namespace hushnow
