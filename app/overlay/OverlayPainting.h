#pragma once

#include "app/ui/style/Theme.h"

#include <QBrush>
#include <QColor>
#include <QLinearGradient>

class QPainter;
class QRectF;

namespace hushnow {

// The shapes and paints the sign is made of.
namespace OverlayPainting {

// A signal colour as it looks on the sign's dark backdrop.
QColor signalColor(ThemeColor role);

// White at `opacity`.
QColor white(double opacity);

// A pill: a rectangle whose short sides are half circles.
void capsule(QPainter& painter, const QRectF& rect, const QBrush& brush);

// The high-contrast look's empty track: a white outline on black.
void outlinedCapsule(QPainter& painter, const QRectF& rect);

// Left to right across `rect`: green, yellow, red (the level bar) and
// yellow, orange, red (the reduction bar).
QLinearGradient levelGradient(const QRectF& rect);
QLinearGradient reductionGradient(const QRectF& rect);

}  // namespace OverlayPainting
}  // namespace hushnow
