/*
 * Wraps a QVariantAnimation and passes its every value change to the show callback. The target is
 * kept in to_, so finish and valueNow can give it whether or not the animation runs.
 */
#include "app/ui/controls/RefreshGlide.h"

namespace hushnow {

RefreshGlide::RefreshGlide(int durationMs, QEasingCurve::Type easing, std::function<void(double)> show)
    : show_(std::move(show)) {
    animation_.setDuration(durationMs);
    animation_.setEasingCurve(easing);
    QObject::connect(&animation_, &QVariantAnimation::valueChanged,
                     [this](const QVariant& value) { show_(value.toDouble()); });
}

void RefreshGlide::start(double from, double to) {
    animation_.stop();
    to_ = to;
    // An equal start and end, or a duration of zero or less, shows the target directly and never
    // starts the animation clock.
    if (animation_.duration() <= 0 || from == to) {
        show_(to);
        return;
    }
    animation_.setStartValue(from);
    animation_.setEndValue(to);
    show_(from);
    // Sends the start value again, which `show` already has.
    animation_.start();
}

double RefreshGlide::valueNow() const { return isMoving() ? animation_.currentValue().toDouble() : to_; }

void RefreshGlide::finish() {
    if (!isMoving()) return;
    animation_.stop();
    show_(to_);
}

}  // namespace hushnow
