#include "app/ui/controls/RefreshGlide.h"

#include <algorithm>

namespace hushnow {
namespace {

// How long after the end the last timer waits for a refresh to come first.
constexpr int lastStepSlackMs = 40;

}  // namespace

RefreshGlide::RefreshGlide(int durationMs, QEasingCurve::Type easing, std::function<void(double)> show)
    : durationMs_(durationMs), curve_(easing), show_(std::move(show)) {
    lastStep_.setSingleShot(true);
    QObject::connect(&lastStep_, &QTimer::timeout, [this] { finish(); });
}

void RefreshGlide::start(double from, double to) {
    from_ = from;
    to_ = to;
    moving_ = durationMs_ > 0 && from != to;
    if (!moving_) {
        lastStep_.stop();
        show_(to);
        return;
    }
    clock_.start();
    lastStep_.start(durationMs_ + lastStepSlackMs);
    show_(from);
}

double RefreshGlide::valueNow() const {
    if (!moving_) return to_;
    const double progress = std::clamp(static_cast<double>(clock_.elapsed()) / durationMs_, 0.0, 1.0);
    return from_ + (to_ - from_) * curve_.valueForProgress(progress);
}

void RefreshGlide::step() {
    if (!moving_) return;
    if (clock_.elapsed() >= durationMs_) {
        finish();
        return;
    }
    show_(valueNow());
}

void RefreshGlide::finish() {
    if (!moving_) return;
    moving_ = false;
    lastStep_.stop();
    show_(to_);
}

}  // namespace hushnow
