/*
 * Draws the compressor curve into a kept image and paints the live-input dot over it at every
 * paint. setInputs drops the kept image only when a curve setting or the form changes; otherwise
 * it passes the input level to setCurrentInputDb, which repaints just the dot's old and new
 * rectangles. paintEvent redraws the image when it is invalid or its pixel size or ratio no longer
 * match, then copies it and paints the dot. Each paint builds a TransferCurvePlot from the current
 * size and inputs, so dotRect, paintDot and paintCurve agree. A left press and a release inside
 * the widget emit clicked.
 */
#include "app/ui/graphs/TransferCurveView.h"

#include "app/ui/style/GraphPainting.h"
#include "app/ui/style/Theme.h"
#include "app/ui/graphs/TransferCurvePlot.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace hushnow {

TransferCurveView::TransferCurveView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TransferCurveView::setInputs(const Inputs& inputs) {
    const bool formChanged = inputs.detailed != inputs_.detailed;
    const bool curveChanged = formChanged || inputs.thresholdDb != inputs_.thresholdDb ||
                              inputs.ratio != inputs_.ratio || inputs.kneeDb != inputs_.kneeDb ||
                              inputs.makeupDb != inputs_.makeupDb;
    // Only the live level can differ here, so the kept image stays valid.
    if (!curveChanged) return setCurrentInputDb(inputs.currentInputDb);
    inputs_ = inputs;
    curveImageValid_ = false;
    // The form decides sizeHint, so the layout is asked to look again.
    if (formChanged) updateGeometry();
    update();
}

void TransferCurveView::setCurrentInputDb(double inputDb) {
    if (inputDb == inputs_.currentInputDb) return;
    // Only where the dot was and where it is now: the curve under it comes
    // from the kept picture.
    const QRect before = dotRect();
    inputs_.currentInputDb = inputDb;
    const QRect after = dotRect();
    // A rectangle is empty when the level is at or below the axes' low end. Example: going from
    // -120 dB to -20 dB repaints only the new rectangle.
    if (!before.isEmpty()) update(before);
    if (!after.isEmpty()) update(after);
}

QRect TransferCurveView::dotRect() const {
    // Built from the same size and inputs as paintDot, so the rectangle covers exactly where the
    // dot is drawn.
    const TransferCurvePlot plot(QSizeF(size()), inputs_.detailed, inputs_.thresholdDb, inputs_.kneeDb);
    const auto dot = plot.liveDot(inputs_.currentInputDb, inputs_.thresholdDb, inputs_.ratio, inputs_.kneeDb);
    if (!dot) return {};
    // A pixel more on every side for the antialiased edge.
    const double r = dotDiameter() / 2 + 1;
    // toAlignedRect rounds outwards to whole pixels. Example: in the detailed form r is 7, giving
    // a 14 by 14 box around the dot.
    return QRectF(dot->x() - r, dot->y() - r, 2 * r, 2 * r).toAlignedRect();
}

QSize TransferCurveView::sizeHint() const { return inputs_.detailed ? QSize(420, 420) : QSize(220, 150); }

void TransferCurveView::changeEvent(QEvent* event) {
    // The kept image was drawn with the old colours and fonts.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        curveImageValid_ = false;
    QWidget::changeEvent(event);
}

void TransferCurveView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Rounding up covers the whole widget at fractional ratios. Example: 301 units wide at 1.5
    // makes 452 pixels.
    const QSize pixels(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    if (pixels.isEmpty()) return;
    if (!curveImageValid_ || curveImage_.size() != pixels || curveImage_.devicePixelRatio() != ratio) {
        curveImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        curveImage_.setDevicePixelRatio(ratio);
        // The image starts transparent, so the parts the curve leaves unpainted show what lies
        // under the widget.
        curveImage_.fill(Qt::transparent);
        QPainter imagePainter(&curveImage_);
        paintCurve(imagePainter);
        curveImageValid_ = true;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), curveImage_);
    // The dot goes on after the image, so it always sits on top of the curve.
    paintDot(p);
}

void TransferCurveView::paintDot(QPainter& p) const {
    const Inputs& in = inputs_;
    const TransferCurvePlot plot(QSizeF(size()), in.detailed, in.thresholdDb, in.kneeDb);
    const auto dot = plot.liveDot(in.currentInputDb, in.thresholdDb, in.ratio, in.kneeDb);
    if (!dot) return;
    const double d = dotDiameter();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Red at or above the threshold, green below it.
    p.setBrush(Theme::color(in.currentInputDb >= in.thresholdDb ? ThemeColor::red : ThemeColor::green, palette()));
    p.drawEllipse(*dot, d / 2, d / 2);
}

void TransferCurveView::paintCurve(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const Inputs& in = inputs_;
    const TransferCurvePlot plot(QSizeF(size()), in.detailed, in.thresholdDb, in.kneeDb);
    const QRectF r = plot.rect();
    const std::vector<double> grid = plot.gridValues();

    // The axes share one range, so the same grid values give both the vertical and the horizontal
    // lines.
    p.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.07), 1));
    for (double g : grid) {
        p.drawLine(QPointF(plot.x(g), r.top()), QPointF(plot.x(g), r.bottom()));
        p.drawLine(QPointF(r.left(), plot.y(g)), QPointF(r.right(), plot.y(g)));
    }
    p.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.15), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);

    p.setPen(Theme::dashedPen(Theme::color(ThemeColor::primary, pal, 0.25), 1, 3, 3));
    // The dashed diagonal is where output equals input, for comparison with the curve.
    p.drawLine(QPointF(plot.x(plot.low()), plot.y(plot.low())), QPointF(plot.x(plot.high()), plot.y(plot.high())));

    p.setPen(QPen(Theme::color(ThemeColor::accent, pal, 0.3), 1));
    // The threshold is drawn on both axes as a crosshair.
    p.drawLine(QPointF(plot.x(in.thresholdDb), r.top()), QPointF(plot.x(in.thresholdDb), r.bottom()));
    p.drawLine(QPointF(r.left(), plot.y(in.thresholdDb)), QPointF(r.right(), plot.y(in.thresholdDb)));

    auto stroke = [&p](const std::vector<QPointF>& points, const QColor& color, double width) {
        QPen pen(color, width);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        GraphPainting::strokePolyline(p, points, pen);
    };
    // The make-up curve is drawn first, so the curve without make-up stays on top of it.
    if (in.makeupDb > makeupVisibleDb)
        stroke(plot.curve(in.thresholdDb, in.ratio, in.kneeDb, in.makeupDb), Theme::color(ThemeColor::orange, pal),
               in.detailed ? 2 : 1.5);
    stroke(plot.curve(in.thresholdDb, in.ratio, in.kneeDb), Theme::color(ThemeColor::accent, pal),
           in.detailed ? 2.5 : 2);

    // The compact form stops here; its 4-unit margin leaves no room for labels.
    if (!in.detailed) return;
    p.setFont(Theme::monospacedSystemFont(9));
    p.setPen(Theme::color(ThemeColor::secondary, pal));
    for (double g : grid) {
        // Grid values are whole multiples of 10 or 20, so truncation only drops the decimals.
        const QString label = QString::number(static_cast<long long>(std::trunc(g)));
        p.drawText(QRectF(plot.x(g) - 20, r.bottom() + 12 - 8, 40, 16), Qt::AlignCenter, label);
        p.drawText(QRectF(r.left() - 16 - 20, plot.y(g) - 8, 40, 16), Qt::AlignCenter, label);
    }
    p.setFont(Theme::systemFont(10));
    p.setPen(Theme::color(ThemeColor::tertiary, pal));
    p.drawText(QRectF(r.center().x() - 60, r.bottom() + 26 - 8, 120, 16), Qt::AlignCenter, QStringLiteral("input dB"));
    p.save();
    // Moved to the left of the plot and turned a quarter turn, the label reads from bottom to top.
    p.translate(r.left() - 30, r.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-60, -8, 120, 16), Qt::AlignCenter, QStringLiteral("output dB"));
    p.restore();
}

void TransferCurveView::mousePressEvent(QMouseEvent* event) {
    // Accepted, so the release comes here too.
    if (event->button() == Qt::LeftButton) return event->accept();
    QWidget::mousePressEvent(event);
}

void TransferCurveView::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the widget, after dragging off, does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace hushnow
