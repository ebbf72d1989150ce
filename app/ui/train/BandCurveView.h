#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace hushnow {

// A small bar chart of band values (nominally 0...1, one bar per detection
// band) with every eighth band labelled underneath: a profile's curve, or
// the live bands while recording.
class BandCurveView : public QWidget {
    Q_OBJECT
public:
    static constexpr double labelRoom = 16;  // kept at the bottom for the labels

    // One bar as drawn: its rectangle and fill opacity.
    struct Bar {
        QRectF rect;
        double opacity;
    };

    explicit BandCurveView(QWidget* parent = nullptr);

    void setWeights(std::vector<float> weights);
    const std::vector<float>& weights() const { return weights_; }
    void setHighlight(QColor colour);
    QColor highlight() const { return highlight_; }
    // The height the view keeps (110, 150 or 64 where it is used).
    void setCurveHeight(int height);

    // Where the bars go in a W × H drawing; none when there are no weights.
    static std::vector<Bar> bars(const std::vector<float>& weights, double width, double height);
    // The bands that carry a label (0, 8, 16, ... below n) and the label's centre.
    struct Label {
        int band;
        QPointF centre;
    };
    static std::vector<Label> labels(int count, double width, double height);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> weights_;
    QColor highlight_;
};

}  // namespace hushnow
