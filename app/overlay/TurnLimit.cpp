/*
 * Follows a target, holding back any reversal of direction that comes within minimumSeconds of the
 * previous one.
 */
#include "app/overlay/TurnLimit.h"

#include <cmath>

namespace hushnow {

double TurnLimit::follow(double target, double now) {
    // A NaN target keeps the last value, or gives 0 before any target.
    if (std::isnan(target)) return started_ ? value_ : 0;
    if (!started_) {
        started_ = true;
        value_ = target;
        direction_ = 0;
        turnedAt_ = now;
        return value_;
    }
    if (target == value_) return value_;
    const int direction = target > value_ ? 1 : -1;
    if (direction != direction_) {
        // (A hair's breadth given for times added up in floating point.)
        if (direction_ != 0 && now - turnedAt_ < minimumSeconds_ - 1e-9) return value_;
        direction_ = direction;
        turnedAt_ = now;
    }
    value_ = target;
    return value_;
}

}  // namespace hushnow
