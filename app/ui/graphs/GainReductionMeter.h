#pragma once

#include "app/ui/graphs/AnimatedBar.h"

namespace hushnow {

// The would-be gain reduction as an orange bar that grows leftwards from the
// right edge; full width is maxDb.
class GainReductionMeter : public AnimatedBar {
    Q_OBJECT
public:
    explicit GainReductionMeter(QWidget* parent = nullptr);

    static double fraction(double grDb, double maxDb);

    void setReduction(double grDb, double maxDb);
    double reductionDb() const { return grDb_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double grDb_ = 0;
    double maxDb_ = 24;
};

}  // namespace hushnow
