/*
 * Draws band values as a row of rounded bars on a faint card, with a label under every eighth
 * band. bars and labels are static and work from the values and the size alone, so paintEvent only
 * walks their results; the setters repaint only when the value really changes.
 */
#include "app/ui/train/BandCurveView.h"

#include "app/ui/style/Theme.h"
#include "dsp/DetectionBands.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace hushnow {
namespace {

constexpr double cornerRadius = 6;
constexpr double barRadius = 2;
// Below this a band counts as silent and is drawn faint.
constexpr double audibleWeight = 0.02;
constexpr int labelEvery = 8;

}  // namespace

BandCurveView::BandCurveView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Width follows the layout; height stays fixed until setCurveHeight changes it.
    setFixedHeight(110);
}

void BandCurveView::setWeights(std::vector<float> weights) {
    // Equal values skip the repaint.
    if (weights == weights_) return;
    weights_ = std::move(weights);
    update();
}

void BandCurveView::setHighlight(QColor colour) {
    if (colour == highlight_) return;
    highlight_ = colour;
    update();
}

void BandCurveView::setCurveHeight(int height) { setFixedHeight(height); }

QSize BandCurveView::sizeHint() const { return {400, height()}; }

std::vector<BandCurveView::Bar> BandCurveView::bars(const std::vector<float>& weights, double width, double height) {
    std::vector<Bar> out;
    if (weights.empty()) return out;
    // Each band gets an equal slot; the bar is inset 1 px on each side, leaving 2 px between bars.
    // Example: width 400 and 32 bands give slots of 12.5 and bars 10.5 wide starting at 12.5·i +
    // 1.
    const double b = width / static_cast<double>(weights.size());
    // The bars grow upward from the top of the label strip.
    const double drawing = height - labelRoom;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double v = std::clamp(static_cast<double>(weights[i]), 0.0, 1.0);
        // At least 1 px high, so a band at zero still shows a sliver.
        const double h = std::max(drawing * v, 1.0);
        out.push_back({QRectF(b * static_cast<double>(i) + 1, drawing - h, b - 2, h), v > audibleWeight ? 0.85 : 0.15});
    }
    return out;
}

std::vector<BandCurveView::Label> BandCurveView::labels(int count, double width, double height) {
    std::vector<Label> out;
    // Fewer than two bands take the whole width, so a lone label sits centred; with zero bands the
    // loop adds nothing.
    const double b = count < 2 ? width : width / count;
    // Each label is centred under its band's slot, 7 px above the bottom, inside labelRoom.
    for (int i = 0; i < count; i += labelEvery) out.push_back({i, QPointF(b * 0.5 + b * i, height - 7)});
    return out;
}

void BandCurveView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double W = width(), H = height();

    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, W, H), cornerRadius, cornerRadius);
    p.fillPath(card, Theme::color(ThemeColor::primary, pal, 0.04));

    p.setPen(Qt::NoPen);
    for (const Bar& bar : bars(weights_, W, H)) {
        p.setBrush(Theme::withOpacity(highlight_, bar.opacity));
        p.drawRoundedRect(bar.rect, barRadius, barRadius);
    }

    p.setFont(Theme::monospacedSystemFont(8));
    p.setPen(Theme::color(ThemeColor::secondary, pal));
    for (const Label& label : labels(static_cast<int>(weights_.size()), W, H)) {
        const QString text = QString::fromStdString(DetectionBands::label(label.band));
        // A fixed 60 by 12 box centred on the point, so text wider than the slot spills over its
        // neighbours rather than being cut.
        QRectF box(0, 0, 60, 12);
        box.moveCenter(label.centre);
        p.drawText(box, Qt::AlignCenter, text);
    }
}

}  // namespace hushnow
