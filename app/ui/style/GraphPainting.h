#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class QBrush;
class QPainter;
class QPalette;
class QWidget;

namespace hushnow {

// Shapes the scope graphs share.
namespace GraphPainting {

// What shows under `widget` where it paints nothing: the brush of the
// nearest ancestor that fills its background (the window's at the top). For
// a widget whose ancestors up to that one paint nothing themselves.
QBrush underlay(const QWidget& widget);

// The faint rounded card every level graph draws on.
void background(QPainter& painter, const QRectF& rect, const QPalette& palette);
// A polyline closed by straight lines down (or up) to `baseY` at both ends.
QPainterPath areaUnder(const std::vector<QPointF>& points, double baseY);
QPainterPath polyline(const std::vector<QPointF>& points);
// Fills what areaUnder() outlines for a line whose x only grows, in strips
// cut at whole pixels. Qt's antialiasing rasterizer keeps each pixel row's
// cells in a sorted list, so one wide jagged area costs about the square of
// its crossings per row; strips with edges on pixel boundaries cover exactly
// the same pixels for a fraction of that.
// The cuts fall where x + `cutOrigin` is a multiple of the strip width, so a
// scrolling picture can keep them in place on what it scrolls.
void fillAreaUnder(QPainter& painter, const std::vector<QPointF>& points, double baseY, const QBrush& brush,
                   double cutOrigin = 0);

// Fills between two lines that share their x at each index, x only
// growing, in the same strips as fillAreaUnder.
void fillBetween(QPainter& painter, const std::vector<QPointF>& top, const std::vector<QPointF>& bottom,
                 const QBrush& brush, double cutOrigin = 0);
// The same line without the inner points of horizontal runs (a threshold that
// did not move, a trace resting on a limit), which cost time but draw nothing.
std::vector<QPointF> withoutHorizontalRuns(const std::vector<QPointF>& points);

// Strokes a polyline with a solid pen. Lines wider than a pixel go through
// Qt's outline stroker, whose cost grows fast with the length of one path, so
// they are drawn in short overlapping pieces joined with round caps.
void strokePolyline(QPainter& painter, const std::vector<QPointF>& points, const QPen& pen);
// Strokes a polyline one segment at a time, each with square caps, which
// cover the joints. Qt rasterizes such segments directly, several times
// faster than its outline stroker builds and fills joined pieces; for a thin
// opaque line the picture is the same but at the tips of sharp spikes. Part
// of a line draws what the whole line draws there. A translucent pen would
// blend twice where segments meet, so it is stroked as strokePolyline does.
void strokeSegments(QPainter& painter, const std::vector<QPointF>& points, const QPen& pen);
// Strokes each segment of a polyline with a dashed pen, its dashes at fixed
// places along x + `dashOrigin`: a horizontal line keeps one even pattern,
// and part of a line draws what the whole line draws there.
void strokeDashedSegments(QPainter& painter, const std::vector<QPointF>& points, const QPen& pen, double dashOrigin);

}  // namespace GraphPainting

}  // namespace hushnow
