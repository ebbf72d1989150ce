#pragma once

#include <QPointF>

#include <vector>

namespace hushnow {

// Where the threshold steps, in pixels: its y before and after.
struct ThresholdStep {
    double at, before, after;
};

// What rose over the threshold, as two lines sharing their x for
// GraphPainting::fillBetween: the highest level where it is over the
// threshold (the threshold elsewhere), and the threshold under it.
// The same shape as the area under `over` less the area under the stepped
// threshold, without a path subtraction on every update: `over` is clamped
// to the threshold at each of its points (`thresholdYs`), so it can only dip
// under it where the threshold steps between two points, and there the
// crossing is added.
struct OverThreshold {
    std::vector<QPointF> upper, lower;

    static OverThreshold of(const std::vector<QPointF>& over, const std::vector<double>& thresholdYs,
                            const std::vector<ThresholdStep>& steps);
};

}  // namespace hushnow
