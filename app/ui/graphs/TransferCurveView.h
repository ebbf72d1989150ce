#pragma once

#include <QImage>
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

    // The pixels the live dot covers, its antialiased rim included (what a
    // move of the dot repaints); empty when there is no dot.
    QRect dotRect() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Everything but the dot: grid, diagonal, threshold, curves and labels.
    void paintCurve(QPainter& p) const;
    void paintDot(QPainter& p) const;
    double dotDiameter() const { return inputs_.detailed ? 12 : 8; }

    Inputs inputs_;
    // The curve changes only with its settings, size and palette (a picture
    // of another size is redrawn); the dot moves at every tick and is drawn
    // over this kept picture of the rest.
    QImage curveImage_;
    bool curveImageValid_ = false;
};

}  // namespace hushnow
