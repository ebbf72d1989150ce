#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace hushnow {

// The arithmetic of a transfer-curve drawing: the plot rectangle inside the
// view, the axis range (the same on both axes, topping out at 0 dBFS), the
// grid and the curves, in view coordinates.
class TransferCurvePlot {
public:
    static constexpr double maxDb = 0;
    // A stored threshold far outside the controls' range must not make the
    // axes (and the half-dB curve) endless.
    static constexpr double lowestAxisDb = -200;
    static constexpr double curveStepDb = 0.5;

    TransferCurvePlot(QSizeF viewSize, bool detailed, double thresholdDb, double kneeDb);

    // A multiple of 20 dB at least 12 dB below the knee's lower end, never above -60.
    static double axisLow(double thresholdDb, double kneeDb);
    // 20 dB for spans over 80 dB, else 10.
    static double gridStep(double spanDb);
    static QRectF plotRect(QSizeF viewSize, bool detailed);

    const QRectF& rect() const { return rect_; }
    double low() const { return low_; }
    double high() const { return maxDb; }
    double span() const { return maxDb - low_; }

    // A level (clamped to the axes) across and up.
    double x(double levelDb) const;
    double y(double levelDb) const;

    std::vector<double> gridValues() const;
    // The output level for every input from low to high in half-dB steps,
    // plus make-up; levels above the top sit on the top edge.
    std::vector<QPointF> curve(double thresholdDb, double ratio, double kneeDb, double makeupDb = 0) const;
    // Where the live input rides the curve (without make-up); none at or below the axes' low end.
    std::optional<QPointF> liveDot(double inputDb, double thresholdDb, double ratio, double kneeDb) const;

private:
    QRectF rect_;
    double low_;
};

}  // namespace hushnow
