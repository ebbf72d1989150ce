#pragma once

#include "app/ui/graphs/AnimatedBar.h"

namespace hushnow {

// A horizontal level bar over a track, with a peak-hold mark and a threshold
// mark. The full width spans floorDb ... 0 dBFS; the caller sets the height.
class MeterView : public AnimatedBar {
    Q_OBJECT
public:
    explicit MeterView(QWidget* parent = nullptr);

    // Position of a level along the bar, 0 ... 1.
    static double fraction(double levelDb, double floorDb);
    // Width of the level bar in a meter `width` wide.
    static double barWidth(double levelDb, double floorDb, double width);
    // Left edge of a 2-pixel mark for a level.
    static double markX(double levelDb, double floorDb, double width);

    void setLevels(double levelDb, double peakHoldDb, double thresholdDb, double floorDb);
    double levelDb() const { return levelDb_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double levelDb_ = -120;
    double peakHoldDb_ = -120;
    double thresholdDb_ = -28;
    double floorDb_ = -60;
};

}  // namespace hushnow
