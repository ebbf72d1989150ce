#pragma once

#include <QWidget>

namespace hushnow {

// The compressor's static curve with the live input riding on it; `detailed`
// adds axis labels and heavier lines for the large form. A click anywhere
// reports `clicked` (the scope view opens the large sheet with it).
class TransferCurveView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        double thresholdDb = -28;
        double ratio = 4;
        double kneeDb = 6;
        double currentInputDb = -120;
        double makeupDb = 0;
        bool detailed = false;
    };

    // Below this the make-up curve is not drawn.
    static constexpr double makeupVisibleDb = 0.05;

    explicit TransferCurveView(QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    void setInputs(const Inputs& inputs);
    void setCurrentInputDb(double inputDb);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Inputs inputs_;
};

}  // namespace hushnow
