#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>

#include <functional>

namespace hushnow {

// A glide from one value to another over a fixed time, set off by a view's
// refresh and moved on by Qt's animation clock, so it moves smoothly at the
// display's rate. The clock runs only while something glides: a glide stops
// when it arrives, and a move too small to see is shown at once rather than
// glided, so in a steady room the clock rests between refreshes.
class RefreshGlide {
public:
    // `show` is called with each new value.
    RefreshGlide(int durationMs, QEasingCurve::Type easing, std::function<void(double)> show);

    // Sets off from `from` towards `to`, showing `from` now. With `to` equal
    // to `from`, or no time to glide in, shows `to` at once.
    void start(double from, double to);
    // Arrives at once.
    void finish();

    bool isMoving() const { return animation_.state() == QAbstractAnimation::Running; }
    double target() const { return to_; }
    // Where it stands now, whether or not that has been shown yet.
    double valueNow() const;

private:
    std::function<void(double)> show_;
    QVariantAnimation animation_;
    double to_ = 0;
};

}  // namespace hushnow
