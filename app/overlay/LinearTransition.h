#pragma once

#include <algorithm>
#include <optional>

namespace hushnow {

// A value that moves in a straight line to each new target over a fixed
// time, starting from wherever it is when the target changes. The first
// target is taken at once. Times are clock seconds.
class LinearTransition {
public:
    explicit LinearTransition(double durationSeconds) : duration_(durationSeconds) {}

    void setTarget(double target, double now) {
        if (!target_) {
            from_ = target;
            target_ = target;
            start_ = now;
            return;
        }
        if (target == *target_) return;
        from_ = value(now);
        target_ = target;
        start_ = now;
    }

    double value(double now) const {
        if (!target_) return 0;
        if (!(duration_ > 0)) return *target_;
        const double progress = std::clamp((now - start_) / duration_, 0.0, 1.0);
        return from_ + (*target_ - from_) * progress;
    }

    // Still on its way at `now`.
    bool isMoving(double now) const { return target_ && now - start_ < duration_ && value(now) != *target_; }

private:
    double duration_;
    double from_ = 0;
    std::optional<double> target_;
    double start_ = 0;
};

}  // namespace hushnow
