#pragma once

#include <QWidget>

class QPainter;
class QPropertyAnimation;
class QBrush;
class QRectF;

namespace hushnow {

// A rounded bar over a track whose filled fraction glides to each new value:
// what the level meter and the gain-reduction meter share.
class AnimatedBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shownFraction READ shownFraction WRITE setShownFraction)
public:
    double shownFraction() const { return shownFraction_; }
    void setShownFraction(double fraction);

protected:
    AnimatedBar(int glideMs, QWidget* parent);

    // Starts a linear glide from what is shown now to `fraction`.
    void glideTo(double fraction);
    // Paints the track over the whole widget.
    void paintTrack(QPainter& painter) const;
    // Fills `rect` (the filled part) with the track's rounding.
    static void fillBar(QPainter& painter, const QRectF& rect, const QBrush& brush);

private:
    double shownFraction_ = 0;
    QPropertyAnimation* animation_;
};

}  // namespace hushnow
