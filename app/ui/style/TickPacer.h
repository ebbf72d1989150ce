#pragma once

#include <algorithm>

namespace hushnow {

// Which of a publisher's evenly spaced ticks a slower refresh takes: as many
// as its period asks for on average, each right after a tick, so the refresh
// needs no clock of its own. On 30 ticks a second a 50 ms period takes two
// ticks out of three, a 125 ms period about one in four.
class TickPacer {
public:
    TickPacer(double periodMs, double tickMs) : periodMs_(periodMs), tickMs_(tickMs) {}

    // The next tick is due (a run of ticks starts).
    void restart() { owedMs_ = periodMs_ - tickMs_; }

    // One tick: whether the refresh is due at it.
    bool tick() {
        owedMs_ += tickMs_;
        // Due once a period has passed, within a millisecond of rounding.
        if (owedMs_ + 1 < periodMs_) return false;
        owedMs_ = std::max(0.0, owedMs_ - periodMs_);
        return true;
    }

private:
    double periodMs_;
    double tickMs_;
    double owedMs_ = 0;
};

}  // namespace hushnow
