#include "app/overlay/BreathingPulse.h"

#include <QEasingCurve>
#include <QPointF>

#include <cmath>

namespace hushnow {
namespace {

// The usual ease-in-out timing curve, a cubic Bézier through (0.42, 0) and (0.58, 1).
const QEasingCurve& easeInOut() {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

}  // namespace

double BreathingPulse::scale(double seconds) {
    if (!(seconds > 0)) return smallScale;
    const double phase = seconds / halfPeriodSeconds;
    const double whole = std::floor(phase);
    const double within = phase - whole;
    // Odd half-periods run backwards.
    const double progress = std::fmod(whole, 2.0) == 0 ? within : 1 - within;
    return smallScale + (largeScale - smallScale) * easeInOut().valueForProgress(progress);
}

}  // namespace hushnow
