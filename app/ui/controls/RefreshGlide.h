#pragma once

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace hushnow {

// A glide from one value to another over a fixed time, shown at the
// refreshes of the view that owns it rather than by an animation clock of its
// own: each refresh moves it on (step()), and it stops when it arrives. So a
// live view that refreshes 20 times a second wakes the program 20 times a
// second, not 60. Should the refreshes stop while it is still under way, one
// last timer brings it to the end.
class RefreshGlide {
public:
    // `show` is called with each new value.
    RefreshGlide(int durationMs, QEasingCurve::Type easing, std::function<void(double)> show);

    // Sets off from `from` towards `to`, showing `from` now.
    void start(double from, double to);
    // Moves on to where the glide stands now and shows it; nothing once arrived.
    void step();
    // Arrives at once.
    void finish();

    bool isMoving() const { return moving_; }
    double target() const { return to_; }
    // Where it stands now, whether or not that has been shown yet.
    double valueNow() const;

private:
    int durationMs_;
    QEasingCurve curve_;
    std::function<void(double)> show_;
    QElapsedTimer clock_;
    QTimer lastStep_;
    double from_ = 0;
    double to_ = 0;
    bool moving_ = false;
};

}  // namespace hushnow
