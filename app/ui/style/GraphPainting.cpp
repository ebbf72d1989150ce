/*
 * Helpers for painting the scope graphs: they find the brush that shows through beneath a widget,
 * draw the rounded card, and build area and line paths. They fill areas in vertical strips whose
 * 32-pixel cuts are anchored to a caller's origin, drop redundant points, and stroke lines in ways
 * that keep Qt's stroker cheap. fillAreaUnder becomes fillBetween against a flat baseline.
 * strokeSegments hands pens it cannot draw segment by segment to strokePolyline. There is no
 * shared state. The stroke functions save and restore the painter around the pen and brush they
 * set.
 */
#include "app/ui/style/GraphPainting.h"

#include "app/ui/style/Theme.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace hushnow::GraphPainting {

QBrush underlay(const QWidget& widget) {
    // The walk starts at the parent, not at the widget itself, and stops at the first ancestor
    // that fills its own background or is a window.
    const QWidget* w = widget.parentWidget();
    while (w && !w->autoFillBackground() && !w->isWindow()) w = w->parentWidget();
    // Reached when the chain ends without such an ancestor, for instance for a widget with no
    // parent; its own Window brush stands in.
    if (!w) return widget.palette().brush(QPalette::Window);
    // The ancestor's own background role is used, which need not be Window.
    return w->palette().brush(w->backgroundRole());
}

void background(QPainter& painter, const QRectF& rect, const QPalette& palette) {
    QPainterPath card;
    card.addRoundedRect(rect, 6, 6);
    // The fill is the window-text colour at 4% of its alpha, with a 6-pixel corner radius.
    painter.fillPath(card, Theme::color(ThemeColor::primary, palette, 0.04));
}

QPainterPath areaUnder(const std::vector<QPointF>& points, double baseY) {
    QPainterPath path;
    if (points.empty()) return path;
    // Both ends drop straight to baseY, so the closed path is the area between the line and the
    // base.
    path.moveTo(points.front().x(), baseY);
    for (const QPointF& p : points) path.lineTo(p);
    path.lineTo(points.back().x(), baseY);
    path.closeSubpath();
    return path;
}

void fillAreaUnder(QPainter& painter, const std::vector<QPointF>& points, double baseY, const QBrush& brush,
                   double cutOrigin) {
    // With fewer than two points no strip can be cut, so the area is zero or one point wide and is
    // filled as it is.
    if (points.size() < 2) return painter.fillPath(areaUnder(points, baseY), brush);
    std::vector<QPointF> base;
    base.reserve(points.size());
    // The base gets one point under each line point, so fillBetween can pair the two lines index
    // by index.
    for (const QPointF& p : points) base.emplace_back(p.x(), baseY);
    fillBetween(painter, points, base, brush, cutOrigin);
}

void fillBetween(QPainter& painter, const std::vector<QPointF>& top, const std::vector<QPointF>& bottom,
                 const QBrush& brush, double cutOrigin) {
    constexpr double stripWidth = 32;
    const std::size_t n = std::min(top.size(), bottom.size());
    // Fewer than two shared indices means no segment, and nothing is drawn.
    if (n < 2) return;
    // upper and lower collect the current strip's outline, starting at the first pair of points.
    std::vector<QPointF> upper{top.front()}, lower{bottom.front()};
    // The strip's outline runs along upper left to right, then back along lower in reverse, and is
    // closed and filled.
    auto close = [&] {
        QPainterPath strip;
        strip.moveTo(upper.front());
        for (std::size_t i = 1; i < upper.size(); ++i) strip.lineTo(upper[i]);
        for (auto at = lower.rbegin(); at != lower.rend(); ++at) strip.lineTo(*at);
        strip.closeSubpath();
        painter.fillPath(strip, brush);
    };
    // This is the first multiple of 32 in x + cutOrigin lying strictly to the right of the first
    // point. With x = 10 and origin 0, floor(10/32) + 1 = 1, so the cut is at 32. With x = 27 and
    // origin 5, the point already sits on a cut, and floor(32/32) + 1 = 2 gives 64 - 5 = 59.
    double cut = (std::floor((top.front().x() + cutOrigin) / stripWidth) + 1) * stripWidth - cutOrigin;
    for (std::size_t i = 1; i < n; ++i) {
        const QPointF a = top[i - 1], b = top[i], c = bottom[i - 1], d = bottom[i];
        // Each cut lies on both segments, so neighbouring strips share its points.
        for (; b.x() > cut; cut += stripWidth) {
            // The cut never lies left of a, because it has already moved past every earlier b. So
            // b.x() > cut here implies b.x() > a.x(), and the division is never by zero. For a.x =
            // 20, b.x = 40 and cut = 32, f = 0.6.
            const double f = (cut - a.x()) / (b.x() - a.x());
            const QPointF upperCut(cut, a.y() + (b.y() - a.y()) * f), lowerCut(cut, c.y() + (d.y() - c.y()) * f);
            upper.push_back(upperCut);
            lower.push_back(lowerCut);
            // The strip ends at the cut, and the next strip starts from the same two cut points.
            close();
            upper = {upperCut};
            lower = {lowerCut};
        }
        upper.push_back(b);
        lower.push_back(d);
    }
    // This fills the part to the right of the last cut.
    close();
}

QPainterPath polyline(const std::vector<QPointF>& points) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    return path;
}

std::vector<QPointF> withoutHorizontalRuns(const std::vector<QPointF>& points) {
    // With fewer than three points there are no inner points to drop.
    if (points.size() < 3) return points;
    std::vector<QPointF> kept;
    kept.reserve(points.size());
    kept.push_back(points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const double y = points[i].y();
        // A point is dropped only when both of its original neighbours have exactly its y, and the
        // two ends are always kept. For ys 5, 5, 5, 7 the point at index 1 goes, and the one at
        // index 2 stays because 7 follows it.
        if (y != points[i - 1].y() || y != points[i + 1].y()) kept.push_back(points[i]);
    }
    kept.push_back(points.back());
    return kept;
}

void strokePolyline(QPainter& painter, const std::vector<QPointF>& points, const QPen& pen) {
    if (points.size() < 2) return;
    // Pieces start every 15 points and overlap by one. For 40 points they cover 0-15, 15-30 and
    // 30-39.
    constexpr std::size_t piece = 16;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // Thin, non-solid or short lines go to Qt in a single call.
    if (pen.widthF() <= 1 || pen.style() != Qt::SolidLine || points.size() <= piece) {
        painter.setPen(pen);
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    } else {
        QPen round = pen;
        // Round caps and joins make the shared end points look like ordinary joints.
        round.setCapStyle(Qt::RoundCap);
        round.setJoinStyle(Qt::RoundJoin);
        painter.setPen(round);
        // Neighbouring pieces share their end point, so the line stays whole.
        for (std::size_t i = 0; i + 1 < points.size(); i += piece - 1) {
            const std::size_t next = std::min(i + piece - 1, points.size() - 1);
            painter.drawPolyline(points.data() + i, static_cast<int>(next - i + 1));
        }
    }
    painter.restore();
}

void strokeSegments(QPainter& painter, const std::vector<QPointF>& points, const QPen& pen) {
    // Pens that are not solid, have a patterned brush, or have an invalid or translucent colour
    // fall back to strokePolyline.
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || !pen.color().isValid() ||
        pen.color().alpha() != 255)
        return strokePolyline(painter, points, pen);
    if (points.size() < 2) return;
    std::vector<QLineF> segments;
    segments.reserve(points.size() - 1);
    for (std::size_t i = 1; i < points.size(); ++i) segments.emplace_back(points[i - 1], points[i]);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen square = pen;
    // A square cap extends each segment half a pen width past its ends, which fills the gap at
    // each joint.
    square.setCapStyle(Qt::SquareCap);
    painter.setPen(square);
    painter.drawLines(segments.data(), static_cast<int>(segments.size()));
    painter.restore();
}

void strokeDashedSegments(QPainter& painter, const std::vector<QPointF>& points, const QPen& pen, double dashOrigin) {
    double period = 0;
    for (qreal length : pen.dashPattern()) period += length;
    // The pattern is in pen widths, so its sum times the width gives the period in pixels. A
    // dashedPen of 4 on and 2 off at width 2 has pattern {2, 1}, and 3 × 2 = 6 px.
    period *= pen.widthF();
    // The negated test also rejects a NaN period, and a zero width makes the period zero.
    if (points.size() < 2 || !(period > 0)) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen segmentPen = pen;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        // Qt measures the offset, like the dashes, in pen widths.
        double phase = std::fmod(a.x() + dashOrigin, period);
        // fmod keeps the sign of its argument, so a negative x is wrapped into range. For a.x = -1
        // and period 6 the phase is 5.
        if (phase < 0) phase += period;
        segmentPen.setDashOffset(phase / pen.widthF());
        painter.setPen(segmentPen);
        painter.drawLine(a, b);
    }
    painter.restore();
}

}  // namespace hushnow::GraphPainting
