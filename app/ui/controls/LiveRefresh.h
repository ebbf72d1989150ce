#pragma once

#include "app/ui/style/TickPacer.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace hushnow {

class ScreenPresence;

// The clock of a live block: it calls `tick` at the fast period while the view
// is on screen (shown, its window not minimised) and the owner says it is
// live (popover open, tab selected), and
// otherwise once an hour, so a view nobody looks at costs nothing.
//
// A view that shows what a publisher publishes can follow its ticks instead
// (followTicks): then the view refreshes right after a publishing tick, in
// the same wake-up of the program, as often as the fast period asks (20 a
// second on a 30 Hz publisher: two ticks out of three), rather than on a
// clock of its own that wakes the program between them. While the publisher
// is silent (not listening) its own clock takes over.
class LiveRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds idlePeriod{3'600'000};

    LiveRefresh(QWidget* view, std::chrono::milliseconds fastPeriod, std::function<void()> tick);

    // Refresh on `signal` of `publisher`, which comes `ticksPerSecond` times
    // a second while it publishes.
    template <typename Publisher>
    void followTicks(const Publisher* publisher, void (Publisher::*signal)(), double ticksPerSecond) {
        connectPublisher_ = [this, publisher, signal] {
            return connect(publisher, signal, this, &LiveRefresh::publisherTicked);
        };
        publisherPeriodMs_ = 1000.0 / ticksPerSecond;
        pacer_ = TickPacer(static_cast<double>(fastPeriod_.count()), publisherPeriodMs_);
        reschedule();
    }

    void setLive(bool live);
    bool isLive() const { return live_; }
    bool isFast() const;
    std::chrono::milliseconds period() const;
    // Whether the refreshes now follow the publisher's ticks.
    bool isFollowingTicks() const { return paced_; }

private:
    void reschedule();
    void publisherTicked();
    void timerFired();

    ScreenPresence* presence_;
    std::chrono::milliseconds fastPeriod_;
    std::function<void()> tick_;
    QTimer timer_;
    bool live_ = true;

    std::function<QMetaObject::Connection()> connectPublisher_;
    QMetaObject::Connection publisher_;
    double publisherPeriodMs_ = 0;
    TickPacer pacer_{1, 1};
    bool paced_ = false;
};

}  // namespace hushnow
