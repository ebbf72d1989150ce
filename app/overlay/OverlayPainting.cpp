/*
 * Drawing helpers shared by the sign's painter. They supply signal colours taken from the dark
 * palette whatever the system look, white at a given opacity, filled and outlined pills, and the
 * two bars' left-to-right three-colour gradients. A gradient spans exactly the rectangle it is
 * built for, so the view builds the reduction gradient on the filled part, not on the whole track.
 */
#include "app/overlay/OverlayPainting.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <algorithm>

namespace hushnow::OverlayPainting {
namespace {

QLinearGradient threeStops(const QRectF& rect, ThemeColor first, ThemeColor middle, ThemeColor last) {
    // Running from the rect's left to its right edge, a narrow rect squeezes all three colours
    // into its own width.
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, signalColor(first));
    gradient.setColorAt(0.5, signalColor(middle));
    gradient.setColorAt(1, signalColor(last));
    return gradient;
}

}  // namespace

QColor signalColor(ThemeColor role) {
    // Built once, on first use, and reused on every call.
    static const QPalette dark = Theme::darkPalette();
    return Theme::color(role, dark);
}

// Clamped because QColor expects an alpha between 0 and 1.
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(std::clamp(opacity, 0.0, 1.0))); }

void capsule(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // Half the shorter side, so the short ends become half circles.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, brush);
    painter.restore();
}

void outlinedCapsule(QPainter& painter, const QRectF& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // The stroke is a sixth of the height, at least 1 px. The inner rect is inset by half of it,
    // because a pen is centred on the path and would otherwise spill outside `rect`.
    const double line = std::max(1.0, rect.height() / 6);
    const QRectF inner = rect.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const double radius = std::min(inner.width(), inner.height()) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(QPen(Qt::white, line));
    painter.drawRoundedRect(inner, radius, radius);
    painter.restore();
}

QLinearGradient levelGradient(const QRectF& rect) {
    return threeStops(rect, ThemeColor::green, ThemeColor::yellow, ThemeColor::red);
}

QLinearGradient reductionGradient(const QRectF& rect) {
    return threeStops(rect, ThemeColor::yellow, ThemeColor::orange, ThemeColor::red);
}

}  // namespace hushnow::OverlayPainting
