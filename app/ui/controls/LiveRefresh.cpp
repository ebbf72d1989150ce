#include "app/ui/controls/LiveRefresh.h"

#include "app/ui/controls/ScreenPresence.h"

#include <QWidget>

namespace hushnow {

LiveRefresh::LiveRefresh(QWidget* view, std::chrono::milliseconds fastPeriod, std::function<void()> tick)
    : QObject(view), presence_(new ScreenPresence(view)), fastPeriod_(fastPeriod), tick_(std::move(tick)) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LiveRefresh::timerFired);
    connect(presence_, &ScreenPresence::changed, this, &LiveRefresh::reschedule);
    reschedule();
}

void LiveRefresh::setLive(bool live) {
    if (live == live_) return;
    live_ = live;
    reschedule();
}

bool LiveRefresh::isFast() const { return live_ && presence_->isOnScreen(); }

std::chrono::milliseconds LiveRefresh::period() const { return isFast() ? fastPeriod_ : idlePeriod; }

void LiveRefresh::reschedule() {
    const bool wasFast = timer_.isActive() && std::chrono::milliseconds(timer_.interval()) != idlePeriod;
    const bool fast = isFast();
    // The publisher is listened to only while it matters.
    if (fast && connectPublisher_ && !publisher_) publisher_ = connectPublisher_();
    if (!fast && publisher_) {
        disconnect(publisher_);
        publisher_ = {};
    }
    paced_ = false;
    timer_.start(period());
    // Coming on screen shows the current state at once rather than one period late.
    if (fast && !wasFast && tick_) tick_();
}

void LiveRefresh::publisherTicked() {
    if (!isFast()) return;
    if (!paced_) {
        // The publisher's ticks take over from the clock, which now only
        // watches for them to stop.
        paced_ = true;
        pacer_.restart();
    }
    timer_.start(2 * fastPeriod_ + std::chrono::milliseconds(static_cast<int>(publisherPeriodMs_)));
    if (pacer_.tick() && tick_) tick_();
}

void LiveRefresh::timerFired() {
    if (paced_) {
        // The publisher has gone quiet: back to the clock.
        paced_ = false;
        timer_.start(period());
    }
    if (tick_) tick_();
}

}  // namespace hushnow
