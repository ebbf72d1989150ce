/*
 * Draws the live spectrum over a kept backdrop: the card, the side-chain band shading and the
 * decade lines are kept in backdrop_, keyed on the filter mode, the side-chain cut-offs, the
 * palette, the underlay and the weights. The spectrum of the current frame is filled and stroked
 * on every paint. The trained profile or the voice and custom filter response goes over it from a
 * second kept layer, curve_, then the frequency labels and, with no frame, a hint.
 */
#include "app/ui/graphs/SpectrumGraph.h"

#include "app/settings/Settings.h"
#include "app/ui/style/GraphPainting.h"
#include "app/ui/graphs/SpectrumMapping.h"
#include "app/ui/style/Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace hushnow {

SpectrumGraph::SpectrumGraph(Settings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The cut-offs shape the band shading, so a change to either repaints.
    for (auto signal : {&Settings::sidechainHighpassHzChanged, &Settings::sidechainLowpassHzChanged})
        connect(&settings_, signal, this, qOverload<>(&QWidget::update));
    connect(&settings_, &Settings::detectionFilterModeChanged, this, qOverload<>(&QWidget::update));
}

void SpectrumGraph::setFrame(std::optional<SpectrumFrame> frame) {
    // Not listening, the same frame (or none) comes back at every refresh.
    const bool same =
        frame.has_value() == frame_.has_value() &&
        (!frame || (frame->sampleRate == frame_->sampleRate && frame->magnitudesDb == frame_->magnitudesDb));
    frame_ = std::move(frame);
    if (!same) update();
}

void SpectrumGraph::setCombinedWeights(std::optional<std::vector<float>> weights) {
    // The optional compares presence and then every weight, so unchanged weights do not repaint.
    if (weights == weights_) return;
    weights_ = std::move(weights);
    update();
}

void SpectrumGraph::setFilterResponse(FilterResponse response) {
    // A new response always repaints; the curve's key decides whether it is redrawn.
    response_ = std::move(response);
    update();
}

void SpectrumGraph::setPaintsUnderlay(bool paints) {
    // The opaque mark is also what paintsUnderlay reads back.
    setAttribute(Qt::WA_OpaquePaintEvent, paints);
    update();
}

void SpectrumGraph::setCompact(bool compact) {
    compact_ = compact;
    update();
}

QSize SpectrumGraph::sizeHint() const { return compact_ ? QSize(348, 56) : QSize(600, 150); }

void SpectrumGraph::paintEvent(QPaintEvent*) {
    // The kept backdrop is the bottom layer and covers the whole widget;
    // with the underlay it is opaque too (the widget is marked so).
    canvas_.paintCovering(*this, [this](QPainter& p) { paint(p, QSizeF(size())); });
}

void SpectrumGraph::paint(QPainter& p, QSizeF size) const {
    using M = SpectrumMapping;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const double W = size.width(), H = size.height();
    const DetectionFilterMode mode = settings_.detectionFilterMode();

    const QColor accent = Theme::color(ThemeColor::accent, pal);
    const double highpassHz = settings_.sidechainHighpassHz(), lowpassHz = settings_.sidechainLowpassHz();
    const QBrush underlay = paintsUnderlay() ? GraphPainting::underlay(*this) : QBrush();
    // Everything the backdrop depends on besides size and pixel ratio; the 1.0 or 0.0 flag tells
    // no weights apart from an empty list.
    std::vector<double> key{static_cast<double>(mode),
                            highpassHz,
                            lowpassHz,
                            static_cast<double>(pal.cacheKey()),
                            static_cast<double>(underlay.color().rgba()),
                            static_cast<double>(underlay.style()),
                            weights_ ? 1.0 : 0.0};
    // The weights themselves follow, so any change to one of them redraws the shading.
    if (weights_) key.insert(key.end(), weights_->begin(), weights_->end());
    backdrop_.putUnder(p, size, std::move(key), [&](QPainter& b) {
        if (paintsUnderlay()) b.fillRect(QRectF(0, 0, W, H), underlay);
        b.setRenderHint(QPainter::Antialiasing);
        GraphPainting::background(b, QRectF(0, 0, W, H), pal);
        // Whole pixels: neighbouring bands meet without seams, and the fill takes the fast path.
        for (const M::Shade& s : M::bandShading(mode, weights_, highpassHz, lowpassHz, W)) {
            // Rounded edges with a minimum of 1 pixel, so a band narrower than a pixel still
            // shows.
            const int left = static_cast<int>(std::lround(s.left));
            const int right = std::max(static_cast<int>(std::lround(s.right)), left + 1);
            b.fillRect(QRect(left, 0, right - left, static_cast<int>(std::ceil(H))),
                       Theme::withOpacity(accent, s.opacity));
        }
        b.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.08), 1));
        // One faint vertical line per decade frequency.
        for (double hz : M::decades) b.drawLine(QPointF(M::x(hz, W), 0), QPointF(M::x(hz, W), H));
    });

    if (frame_) {
        // The column width differs between the compact and full forms.
        const std::vector<QPointF> points = M::spectrumPoints(*frame_, W, H, M::columnWidth(compact_));
        if (!points.empty()) {
            const QColor teal = Theme::color(ThemeColor::teal, pal);
            // Vertical gradient: 0.55 opacity at the top fading to 0.05 at the bottom.
            QLinearGradient fill(0, 0, 0, H);
            fill.setColorAt(0, Theme::withOpacity(teal, 0.55));
            fill.setColorAt(1, Theme::withOpacity(teal, 0.05));
            GraphPainting::fillAreaUnder(p, points, H, fill);
            GraphPainting::strokeSegments(p, points, QPen(teal, 1.2));
        }
    }

    // The profile or the filter's response, over the spectrum: it changes
    // only with the weights or the filter, so it is kept too.
    std::vector<double> curveKey{static_cast<double>(mode), static_cast<double>(pal.cacheKey())};
    // Trained mode without weights draws no curve.
    if (mode == DetectionFilterMode::trained && weights_) {
        curveKey.insert(curveKey.end(), weights_->begin(), weights_->end());
        curve_.putOver(p, size, std::move(curveKey), [&](QPainter& c) {
            c.setRenderHint(QPainter::Antialiasing);
            QPen pen(accent, 2);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            GraphPainting::strokePolyline(c, M::profileCurve(*weights_, W, H), pen);
        });
    } else if (mode == DetectionFilterMode::voice || mode == DetectionFilterMode::custom) {
        // The response is mapped on every paint so its y values can form the key; the same points
        // are then drawn when the key changed.
        const std::vector<QPointF> response = M::filterCurve(response_, W, H);
        // Only y values go into the key, as the x positions follow from the width, which the size
        // already covers.
        for (const QPointF& point : response) curveKey.push_back(point.y());
        curve_.putOver(p, size, std::move(curveKey), [&](QPainter& c) {
            c.setRenderHint(QPainter::Antialiasing);
            c.strokePath(GraphPainting::polyline(response), Theme::dashedPen(accent, 2, 4, 3));
        });
    }

    // The compact form shows neither labels nor the hint.
    if (compact_) return;
    const QColor secondary = Theme::color(ThemeColor::secondary, pal);
    p.setFont(Theme::monospacedSystemFont(9));
    p.setPen(secondary);
    // Each 40-pixel label box is centred on its decade's label x, with its middle 8 pixels above
    // the bottom.
    for (double hz : M::decades) labels_.draw(p, QRectF(M::labelX(hz, W) - 20, H - 8 - 7, 40, 14), M::labelText(hz));
    // The hint keeps the secondary pen set for the labels.
    if (!frame_) {
        p.setFont(Theme::font(TextStyle::callout));
        p.drawText(QRectF(0, 0, W, H), Qt::AlignCenter, QStringLiteral("Start listening to see the spectrum"));
    }
}

}  // namespace hushnow
