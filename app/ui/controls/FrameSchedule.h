#pragma once

#include <optional>

namespace hushnow {

// When the animation clock draws its frames while a publisher ticks evenly:
// one frame at each tick and one halfway between ticks, so animations move at
// about twice the publishing rate (60 a second on 30 ticks) while the program
// wakes only half as often, and a view refreshed at a tick repaints in the
// tick's frame. When the ticks stop, frames come on a plain clock of their own.
// Times are milliseconds on any steady clock.
class FrameSchedule {
public:
    FrameSchedule(double tickPeriodMs, double ownPeriodMs) : tickPeriodMs_(tickPeriodMs), ownPeriodMs_(ownPeriodMs) {}

    // A tick came at `nowMs`; its frame is drawn with it.
    void tick(double nowMs) { lastTickMs_ = nowMs; }

    // With a frame drawn (or the clock started) at `nowMs`: when the next
    // frame is due, unless a tick comes first.
    double nextFrame(double nowMs) const {
        if (lastTickMs_) {
            // A timer may fire a little early; that still counts as the
            // halfway frame, not a reason to draw it twice.
            constexpr double earlyMs = 2;
            const double halfway = *lastTickMs_ + tickPeriodMs_ / 2;
            if (nowMs + earlyMs < halfway) return halfway;
            // The next tick draws the next frame. Should it not come (a
            // late or a last tick), the own clock takes over a little after.
            const double overdue = *lastTickMs_ + tickPeriodMs_ + tickPeriodMs_ / 4;
            if (nowMs + earlyMs < overdue) return overdue;
        }
        return nowMs + ownPeriodMs_;
    }

private:
    double tickPeriodMs_;
    double ownPeriodMs_;
    std::optional<double> lastTickMs_;
};

}  // namespace hushnow
