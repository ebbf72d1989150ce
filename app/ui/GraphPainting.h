#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;
class QPalette;

namespace hushnow {

// Shapes the scope graphs share.
namespace GraphPainting {

// The faint rounded card every level graph draws on.
void background(QPainter& painter, const QRectF& rect, const QPalette& palette);
// A polyline closed by straight lines down (or up) to `baseY` at both ends.
QPainterPath areaUnder(const std::vector<QPointF>& points, double baseY);
QPainterPath polyline(const std::vector<QPointF>& points);

}  // namespace GraphPainting

}  // namespace hushnow
