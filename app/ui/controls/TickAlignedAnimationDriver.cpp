/*
 * Feeds Qt's animations from two sources. publisherTicked records each tick in the FrameSchedule
 * and draws a frame at once. A single-shot precise timer draws the frames the schedule places
 * between ticks. Each frame schedules the next only while animations still run, and stop cancels
 * the pending timer.
 */
#include "app/ui/controls/TickAlignedAnimationDriver.h"

#include <algorithm>
#include <cmath>

namespace hushnow {

TickAlignedAnimationDriver::TickAlignedAnimationDriver(double tickPeriodMs, QObject* parent)
    : QAnimationDriver(parent), schedule_(tickPeriodMs, ownPeriodMs) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TickAlignedAnimationDriver::drawFrame);
}

double TickAlignedAnimationDriver::nowMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

void TickAlignedAnimationDriver::publisherTicked() {
    schedule_.tick(nowMs());
    if (isRunning()) drawFrame();
}

void TickAlignedAnimationDriver::drawFrame() {
    advance();
    // The frame may have ended the last animation.
    if (isRunning()) scheduleNext();
}

void TickAlignedAnimationDriver::scheduleNext() {
    const double now = nowMs();
    // Rounds the wait up to whole milliseconds so a frame never comes early; a time already passed
    // gives 0.
    const double waitMs = std::max(0.0, std::ceil(schedule_.nextFrame(now) - now));
    timer_.start(static_cast<int>(waitMs));
}

void TickAlignedAnimationDriver::start() {
    QAnimationDriver::start();
    scheduleNext();
}

void TickAlignedAnimationDriver::stop() {
    timer_.stop();
    QAnimationDriver::stop();
}

}  // namespace hushnow
