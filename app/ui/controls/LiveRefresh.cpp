#include "app/ui/controls/LiveRefresh.h"

#include <QEvent>
#include <QWidget>

namespace hushnow {

LiveRefresh::LiveRefresh(QWidget* view, std::chrono::milliseconds fastPeriod, std::function<void()> tick)
    : QObject(view), view_(view), fastPeriod_(fastPeriod), tick_(std::move(tick)) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (tick_) tick_();
    });
    view_->installEventFilter(this);
    reschedule();
}

void LiveRefresh::setLive(bool live) {
    if (live == live_) return;
    live_ = live;
    reschedule();
}

bool LiveRefresh::isFast() const { return live_ && view_->isVisible(); }

std::chrono::milliseconds LiveRefresh::period() const { return isFast() ? fastPeriod_ : idlePeriod; }

void LiveRefresh::reschedule() {
    const bool wasFast = timer_.isActive() && std::chrono::milliseconds(timer_.interval()) == fastPeriod_;
    timer_.start(period());
    // Coming on screen shows the current state at once rather than one period late.
    if (isFast() && !wasFast && tick_) tick_();
}

bool LiveRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) reschedule();
    return QObject::eventFilter(watched, event);
}

}  // namespace hushnow
