#pragma once

#include <QWidget>

class QPropertyAnimation;

namespace hushnow {

// The would-be gain reduction as an orange bar that grows leftwards from the
// right edge; full width is maxDb.
class GainReductionMeter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shownFraction READ shownFraction WRITE setShownFraction)
public:
    explicit GainReductionMeter(QWidget* parent = nullptr);

    static double fraction(double grDb, double maxDb);

    void setReduction(double grDb, double maxDb);
    double reductionDb() const { return grDb_; }

    double shownFraction() const { return shownFraction_; }
    void setShownFraction(double fraction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double grDb_ = 0;
    double maxDb_ = 24;
    double shownFraction_ = 0;
    QPropertyAnimation* animation_;
};

}  // namespace hushnow
