/*
 * Draws the level history as a waveform mirrored about the centre line. setHistory and
 * setShowsOutput store their values and ask for a repaint only when something changed; paintEvent
 * hands paint to canvas_. paint draws the background and centre line, fills the outline of the raw
 * input levels, and, when showsOutput_ is set, fills and strokes the output levels' outline over
 * it. outline builds a closed point list, and fillMirrored splits it into top and bottom halves
 * for GraphPainting::fillBetween.
 */
#include "app/ui/graphs/WaveformGraph.h"

#include "app/ui/style/GraphPainting.h"
#include "app/ui/style/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hushnow {

WaveformGraph::WaveformGraph(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double WaveformGraph::amplitude(double levelDb) {
    // NaN also falls through to 0. Example: -20 dB gives 0.1; anything above 0 dB is capped at 1.
    if (!(levelDb > -119)) return 0;
    return std::min(std::pow(10.0, levelDb / 20), 1.0);
}

void WaveformGraph::setHistory(std::vector<LevelHistorySample> history, int capacity) {
    // Not listening, the same history comes back at every refresh.
    if (capacity == capacity_ && history == history_) return;
    history_ = std::move(history);
    capacity_ = capacity;
    update();
}

void WaveformGraph::setShowsOutput(bool showsOutput) {
    if (showsOutput == showsOutput_) return;
    showsOutput_ = showsOutput;
    update();
}

QSize WaveformGraph::sizeHint() const { return {600, 150}; }

void WaveformGraph::paintEvent(QPaintEvent*) {
    canvas_.paint(*this, [this](QPainter& p) { paint(p, QSizeF(size())); });
}

void WaveformGraph::paint(QPainter& p, QSizeF size) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double W = size.width(), mid = size.height() / 2;
    GraphPainting::background(p, QRectF(QPointF(0, 0), size), pal);
    p.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.12), 1));
    p.drawLine(QPointF(0, mid), QPointF(W, mid));
    // At least two samples are needed for an outline worth filling.
    if (history_.size() <= 1) return;

    fillMirrored(p, outline(history_, capacity_, size, [](const LevelHistorySample& s) { return s.rawDb; }),
                 Theme::color(ThemeColor::secondary, pal, 0.35));
    if (showsOutput_) {
        const std::vector<QPointF> output =
            outline(history_, capacity_, size, [](const LevelHistorySample& s) { return s.outputDb; });
        fillMirrored(p, output, Theme::color(ThemeColor::green, pal, 0.55));
        QPainterPath path = GraphPainting::polyline(output);
        // Closing the path joins the last bottom point back to the starting point on the centre
        // line.
        path.closeSubpath();
        p.strokePath(path, QPen(Theme::color(ThemeColor::green, pal), 1));
    }
}

void WaveformGraph::fillMirrored(QPainter& p, const std::vector<QPointF>& outline, const QBrush& brush) {
    // An outline holds 1 + 2n points: the start, n along the top, n back along the bottom.
    // Example: 3 samples make 7 points, so the top is points 1 to 3 and the bottom is points 6, 5
    // and 4, oldest to newest.
    const std::size_t n = (outline.size() - 1) / 2;
    if (n < 2) return;
    // Along the top oldest to newest, then the bottom the same way round.
    const std::vector<QPointF> top(outline.begin() + 1, outline.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    const std::vector<QPointF> bottom(outline.rbegin(), outline.rbegin() + static_cast<std::ptrdiff_t>(n));
    GraphPainting::fillBetween(p, top, bottom, brush);
}

}  // namespace hushnow
