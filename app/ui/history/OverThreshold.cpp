/*
 * Walks the over-threshold line point by point, giving each point a clamped upper point and a
 * threshold point below it. Each segment is split at any threshold step inside it, so both of the
 * step's levels, and the line's crossings of the old level, land in both outputs.
 */
#include "app/ui/history/OverThreshold.h"

#include <algorithm>

namespace hushnow {

OverThreshold OverThreshold::of(const std::vector<QPointF>& over, const std::vector<double>& thresholdYs,
                                const std::vector<ThresholdStep>& steps) {
    OverThreshold out;
    // With no points there is nothing to fill. Otherwise thresholdYs must hold one y per point.
    if (over.empty()) return out;
    out.upper.reserve(over.size() + 4 * steps.size());
    out.lower.reserve(over.size() + 4 * steps.size());
    auto add = [&](double at, double overY, double thresholdY) {
        out.upper.emplace_back(at, std::min(overY, thresholdY));
        out.lower.emplace_back(at, thresholdY);
    };
    // From `from` to `to` under one threshold level: where the line crosses it.
    auto cross = [&](QPointF from, QPointF to, double level) {
        // Skips spans whose ends lie on one side of the level, or that have no width.
        if ((from.y() - level) * (to.y() - level) >= 0 || to.x() <= from.x()) return;
        add(from.x() + (to.x() - from.x()) * (level - from.y()) / (to.y() - from.y()), level, level);
    };
    std::size_t step = 0;
    double level = thresholdYs.front();
    while (step < steps.size() && steps[step].at <= over.front().x()) ++step;
    add(over.front().x(), over.front().y(), level);
    for (std::size_t i = 1; i < over.size(); ++i) {
        const QPointF a = over[i - 1], b = over[i];
        QPointF from = a;
        for (; step < steps.size() && steps[step].at <= b.x(); ++step) {
            const ThresholdStep& s = steps[step];
            const QPointF on(s.at, a.y() + (b.y() - a.y()) * (s.at - a.x()) / (b.x() - a.x()));
            cross(from, on, s.before);
            // Two points at the step's x, one on each level, make the lower line a vertical edge
            // there.
            add(s.at, on.y(), s.before);
            add(s.at, on.y(), s.after);
            level = s.after;
            from = on;
        }
        cross(from, b, level);
        level = thresholdYs[i];
        add(b.x(), b.y(), level);
    }
    return out;
}

}  // namespace hushnow
