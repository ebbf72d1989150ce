#pragma once

#include "app/ui/controls/RefreshGlide.h"

#include <QWidget>

class QPainter;
class QBrush;
class QRectF;

namespace hushnow {

// A rounded bar over a track whose filled fraction glides to each new value:
// what the level meter and the gain-reduction meter share. The glide stops
// when it arrives; a move of less than a pixel, or any move off screen, is
// shown at once, so a steady level keeps no animation running.
class AnimatedBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shownFraction READ shownFraction WRITE setShownFraction)
public:
    double shownFraction() const { return shownFraction_; }
    void setShownFraction(double fraction);
    bool isGliding() const { return glide_.isMoving(); }

protected:
    AnimatedBar(int glideMs, QWidget* parent);

    // Starts a linear glide from where the bar stands now to `fraction`.
    void glideTo(double fraction);
    // Paints the track over the whole widget; on a widget marked
    // Qt::WA_OpaquePaintEvent, over what its ancestors' fill shows there.
    void paintTrack(QPainter& painter) const;
    // Fills `rect` (the filled part) with the track's rounding.
    static void fillBar(QPainter& painter, const QRectF& rect, const QBrush& brush);

private:
    double shownFraction_ = 0;
    RefreshGlide glide_;
};

}  // namespace hushnow
