/*
 * Draws the ballistics simulation: a grid, the burst, the dashed threshold, both envelopes, and a
 * red bar while the sign would show. setInputs reruns the simulation only when its inputs differ
 * from the last run; it then empties the cached pixmap and schedules a repaint. The summary text
 * is rebuilt on every call that changes something. paintEvent redraws into a pixmap sized in
 * device pixels only when the cache does not match; otherwise it copies the pixmap. changeEvent
 * empties the cache on palette, style and font changes.
 */
#include "app/ui/sheets/BallisticsPreview.h"

#include "app/settings/Settings.h"
#include "app/ui/style/GraphPainting.h"
#include "app/ui/style/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

using Sim = BallisticsSimulation;

// x scales each point's time over the simulated length to the width; y comes from levelY.
std::vector<QPointF> curvePoints(const std::vector<Sim::Point>& points, double length, QSizeF size) {
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const Sim::Point& p : points)
        out.emplace_back(size.width() * p.seconds / length, BallisticsPreview::levelY(p.levelDb, size.height()));
    return out;
}

// The box is 2 px wider than the text on each side, so the centred text is not clipped at its
// edges.
void centredText(QPainter& p, QPointF centre, const QString& text) {
    const QFontMetricsF m(p.font());
    const double w = m.horizontalAdvance(text);
    p.drawText(QRectF(centre.x() - w / 2 - 2, centre.y() - m.height() / 2, w + 4, m.height()), Qt::AlignCenter, text);
}

}  // namespace

BallisticsPreview::BallisticsPreview(QWidget* parent) : QWidget(parent) {}

BallisticsSimulation::Inputs BallisticsPreview::inputsFrom(const Settings& s) {
    return {s.mode(), s.attackMs(), s.releaseMs(), s.rmsWindowMs(), s.holdOnMs(), s.holdOffMs(), s.thresholdDb()};
}

void BallisticsPreview::setInputs(const BallisticsSimulation::Inputs& inputs, const QString& actionNoun) {
    // The first call always runs the simulation, because computed_ starts false. A new noun alone
    // only rebuilds the summary and keeps the drawing.
    const bool changed = !computed_ || !(inputs == inputs_);
    if (!changed && actionNoun == actionNoun_) return;
    inputs_ = inputs;
    actionNoun_ = actionNoun;
    if (changed) {
        result_ = Sim::run(inputs_);
        ++runs_;
        computed_ = true;
        drawing_ = QPixmap();
        update();
    }
    summary_ = QString::fromStdString(Sim::summary(inputs_, result_, actionNoun_.toStdString()));
}

QString BallisticsPreview::help() const { return QString::fromStdString(Sim::help(inputs_.mode)); }

double BallisticsPreview::levelY(double levelDb, double height) {
    // For example, at height 200: -36 dB gives 200 - 200 × 36/72 = 100, +10 dB clamps to 0 and
    // gives 0, and -90 dB clamps to -72 and gives 200.
    const double v = std::clamp(levelDb, floorDb, 0.0);
    return height - height * (v - floorDb) / -floorDb;
}

void BallisticsPreview::paint(QPainter& p, QSizeF size) const {
    const double W = size.width();
    const double H = size.height();
    // Nothing is drawn into an area with no width or height.
    if (W <= 0 || H <= 0) return;
    const QPalette& pal = palette();
    p.setRenderHint(QPainter::Antialiasing);
    GraphPainting::background(p, QRectF(QPointF(), size), pal);

    const double length = result_.lengthSeconds;
    auto x = [&](double t) { return W * t / length; };
    auto y = [&](double v) { return levelY(v, H); };

    const QColor primary = Theme::color(ThemeColor::primary, pal);
    p.setPen(QPen(Theme::withOpacity(primary, 0.07), 1));
    // One faint vertical line is drawn at each whole second strictly inside the simulated length.
    for (int s = 1; s < length; ++s) p.drawLine(QPointF(x(s), 0), QPointF(x(s), H));
    p.setPen(QPen(Theme::withOpacity(primary, 0.05), 1));
    for (double v : {-60.0, -40.0, -20.0}) p.drawLine(QPointF(0, y(v)), QPointF(W, y(v)));

    const double burstEnd = Sim::burstStart + Sim::burstLength;
    // The burst is shaded from its level down to the bottom edge across its span.
    p.fillRect(QRectF(QPointF(x(Sim::burstStart), y(Sim::burstDb)), QPointF(x(burstEnd), H)),
               Theme::color(ThemeColor::secondary, pal, 0.16));

    const QColor accent = Theme::color(ThemeColor::accent, pal);
    p.setPen(Theme::dashedPen(accent, 1.5, 5, 3));
    p.drawLine(QPointF(0, y(inputs_.thresholdDb)), QPointF(W, y(inputs_.thresholdDb)));

    const QColor green = Theme::color(ThemeColor::green, pal);
    GraphPainting::strokePolyline(p, curvePoints(result_.other, length, size),
                                  Theme::dashedPen(Theme::withOpacity(green, 0.28), 1.5, 3, 3));
    // The chosen mode's envelope is solid, and the other mode's is a faint dashed line beneath it.
    GraphPainting::strokePolyline(p, curvePoints(result_.chosen, length, size), QPen(green, 2));

    if (result_.showSeconds) {
        const double from = x(*result_.showSeconds);
        // With no clear time the bar runs to the right edge; it is at least 2 px wide, so it still
        // shows when its ends coincide.
        const double to = result_.clearSeconds ? x(*result_.clearSeconds) : W;
        p.fillRect(QRectF(from, H - 7, std::max(to - from, 2.0), 7), Theme::color(ThemeColor::red, pal));
    }

    p.setFont(Theme::systemFont(9, QFont::Medium));
    p.setPen(Theme::color(ThemeColor::secondary, pal));
    centredText(p, {x(Sim::burstStart + Sim::burstLength / 2), y(Sim::burstDb) - 10},
                QStringLiteral("test signal, RMS -20 dB"));
    p.setFont(Theme::systemFont(9));
    p.setPen(Theme::color(ThemeColor::tertiary, pal));
    // The "quiet" label is kept at least 20 px from the left edge.
    centredText(p, {std::max(x(Sim::burstStart / 2), 20.0), y(Sim::quietDb) - 10}, QStringLiteral("quiet"));
    centredText(p, {x(burstEnd + 0.7), y(Sim::quietDb) - 10}, QStringLiteral("quiet again"));
    p.setFont(Theme::systemFont(9, QFont::Medium));
    p.setPen(Theme::color(ThemeColor::blue, pal, 0.9));
    centredText(p, {W - 34, y(inputs_.thresholdDb) + 9}, QStringLiteral("threshold"));

    // The chosen mode's name is written brighter on the left and the other mode's dimmer beside
    // it, matching the solid and faint curves.
    const bool rms = inputs_.mode == DetectorMode::rms;
    p.setPen(Theme::withOpacity(green, 0.9));
    centredText(p, {28, 12}, rms ? QStringLiteral("RMS") : QStringLiteral("peak"));
    p.setPen(Theme::withOpacity(green, 0.4));
    centredText(p, {66, 12}, rms ? QStringLiteral("peak") : QStringLiteral("RMS"));
}

QSize BallisticsPreview::sizeHint() const { return {330, 200}; }

void BallisticsPreview::paintEvent(QPaintEvent*) {
    // The live room marker moves over the preview many times a second: the
    // drawing is kept and only copied until an input, the size or the
    // palette changes.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // An emptied pixmap has zero size and so never matches; that is how setInputs and changeEvent
    // force a fresh drawing.
    if (drawing_.size() != pixels || drawing_.devicePixelRatio() != ratio) {
        drawing_ = QPixmap(pixels);
        drawing_.setDevicePixelRatio(ratio);
        drawing_.fill(Qt::transparent);
        QPainter d(&drawing_);
        paint(d, size());
    }
    QPainter p(this);
    p.drawPixmap(0, 0, drawing_);
}

void BallisticsPreview::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        drawing_ = QPixmap();
    QWidget::changeEvent(event);
}

}  // namespace hushnow
