#pragma once

#include <QWidget>

namespace hushnow {

// How a slider's position relates to its value: evenly, or evenly in log10 of
// the value (for frequencies, so each decade gets the same travel).
enum class SliderScale { linear, logarithmic };

// A slider over a range of doubles with no steps. The owner shows a value with
// setValue and hears the user's moves through valueEdited.
class ContinuousSlider : public QWidget {
    Q_OBJECT
public:
    ContinuousSlider(double lower, double upper, SliderScale scale = SliderScale::linear, QWidget* parent = nullptr);

    // Position 0 ... 1 of a value (clamped into the range first).
    static double fraction(double value, double lower, double upper, SliderScale scale);
    // The value at a position 0 ... 1.
    static double valueAt(double fraction, double lower, double upper, SliderScale scale);

    double value() const { return value_; }
    void setValue(double value);
    void setRange(double lower, double upper);
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    SliderScale scale() const { return scale_; }

    // Where the knob's centre sits, in widget coordinates.
    double knobCentreX() const;

    // The value as the owner shows it, with its unit ("-40.0 dBFS"): what
    // screen readers read out. The plain number where none is given.
    void setValueText(const QString& text);
    const QString& valueText() const { return valueText_; }
    // A value set through a screen reader or AT-SPI: clamped and reported like a drag.
    void editFromAssistiveTechnology(double value);
    // What a press or drag at x would set.
    double valueAtX(double x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void editTo(double value);
    void nudge(double fractionStep);
    double travel() const;

    double lower_;
    double upper_;
    SliderScale scale_;
    double value_;
    bool dragging_ = false;
    QString valueText_;
};

}  // namespace hushnow
