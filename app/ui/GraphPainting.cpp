/*
 * Builds the card background and the painter paths the level graphs draw with. An empty list of
 * points gives an empty path.
 */
#include "app/ui/GraphPainting.h"

#include "app/ui/Theme.h"

#include <QPainter>

namespace hushnow::GraphPainting {

void background(QPainter& painter, const QRectF& rect, const QPalette& palette) {
    QPainterPath card;
    card.addRoundedRect(rect, 6, 6);
    painter.fillPath(card, Theme::color(ThemeColor::primary, palette, 0.04));
}

// For example, points (0,5),(10,2) with base 20 give the outline (0,20),(0,5),(10,2),(10,20),
// closed back to the start.
QPainterPath areaUnder(const std::vector<QPointF>& points, double baseY) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front().x(), baseY);
    for (const QPointF& p : points) path.lineTo(p);
    path.lineTo(points.back().x(), baseY);
    path.closeSubpath();
    return path;
}

QPainterPath polyline(const std::vector<QPointF>& points) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

}  // namespace hushnow::GraphPainting
