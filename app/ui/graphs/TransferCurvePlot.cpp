/*
 * Works out the geometry of a compressor transfer-curve drawing. The constructor fixes the plot
 * rectangle and the axes' low end once. x, y, gridValues, curve and liveDot all map levels through
 * those two values, with both axes running from low_ up to 0 dB. Output levels come from
 * CompressorCurve::outputDb.
 */
#include "app/ui/graphs/TransferCurvePlot.h"

#include "dsp/CompressorCurve.h"

#include <algorithm>
#include <cmath>

namespace hushnow {

TransferCurvePlot::TransferCurvePlot(QSizeF viewSize, bool detailed, double thresholdDb, double kneeDb)
    : rect_(plotRect(viewSize, detailed)), low_(axisLow(thresholdDb, kneeDb)) {}

double TransferCurvePlot::axisLow(double thresholdDb, double kneeDb) {
    const double lowerKnee = thresholdDb - kneeDb / 2 - 12;
    // A NaN or infinite threshold or knee falls back to -60 dB.
    if (!std::isfinite(lowerKnee)) return -60;
    // Example: threshold -28 and knee 6 give -43, floor(-2.15) * 20 = -60. Threshold -70 gives
    // -85, which goes down to -100.
    const double low = std::min(std::floor(lowerKnee / 20) * 20, -60.0);
    return std::max(low, lowestAxisDb);
}

double TransferCurvePlot::gridStep(double spanDb) { return spanDb > 80 ? 20 : 10; }

QRectF TransferCurvePlot::plotRect(QSizeF viewSize, bool detailed) {
    const double margin = detailed ? 34 : 4;
    // The margin is taken on the left and bottom, plus 8 on the right and 4 on top. At least 1
    // keeps x and y from collapsing on a tiny view.
    const double w = std::max(viewSize.width() - margin - 8, 1.0);
    const double h = std::max(viewSize.height() - margin - 4, 1.0);
    return {margin, 4, w, h};
}

double TransferCurvePlot::x(double levelDb) const {
    const double v = std::clamp(levelDb, low_, maxDb);
    return rect_.left() + rect_.width() * (v - low_) / span();
}

double TransferCurvePlot::y(double levelDb) const {
    const double v = std::clamp(levelDb, low_, maxDb);
    return rect_.bottom() - rect_.height() * (v - low_) / span();
}

std::vector<double> TransferCurvePlot::gridValues() const {
    const double step = gridStep(span());
    // The epsilon lets an exact multiple count. Example: a span of 100 with steps of 20 gives 6
    // lines, from -100 to 0.
    const int count = static_cast<int>(std::floor(span() / step + 1e-9));
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) values.push_back(low_ + i * step);
    return values;
}

std::vector<QPointF> TransferCurvePlot::curve(double thresholdDb, double ratio, double kneeDb, double makeupDb) const {
    const int count = static_cast<int>(std::floor(span() / curveStepDb + 1e-9));
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double v = low_ + i * curveStepDb;
        points.emplace_back(x(v), y(CompressorCurve::outputDb(v, thresholdDb, ratio, kneeDb) + makeupDb));
    }
    return points;
}

std::optional<QPointF> TransferCurvePlot::liveDot(double inputDb, double thresholdDb, double ratio,
                                                  double kneeDb) const {
    // A NaN input fails this test too, so it gets no dot.
    if (!(inputDb > low_)) return std::nullopt;
    return QPointF(x(inputDb), y(CompressorCurve::outputDb(inputDb, thresholdDb, ratio, kneeDb)));
}

}  // namespace hushnow
