#include "app/ui/graphs/LevelScopeGraph.h"

#include "app/settings/Settings.h"
#include "app/ui/style/GraphPainting.h"
#include "app/ui/graphs/LevelScopeMapping.h"
#include "app/ui/style/Theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hushnow {

LevelScopeGraph::LevelScopeGraph(Settings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&settings_, &Settings::thresholdDbChanged, this, qOverload<>(&QWidget::update));
    connect(&settings_, &Settings::detectionFilterModeChanged, this, qOverload<>(&QWidget::update));
}

void LevelScopeGraph::setHistory(std::vector<LevelHistorySample> history, int capacity) {
    // Not listening, the same history comes back at every refresh.
    if (capacity == capacity_ && history == history_) return;
    // An opaque graph keeps its last picture (see paintEvent), so only the
    // rows that change need painting again.
    std::optional<LevelScopeMapping::Rows> rows;
    if (paintsUnderlay() && capacity == capacity_)
        rows = LevelScopeMapping::changedRows(history_, history, capacity, settings_.thresholdDb(),
                                              settings_.detectionFilterMode() != DetectionFilterMode::off, height(),
                                              stripHeight());
    history_ = std::move(history);
    capacity_ = capacity;
    if (!rows) return update();
    const int top = static_cast<int>(std::floor(rows->top));
    update(QRect(0, top, width(), static_cast<int>(std::ceil(rows->bottom)) - top));
}

void LevelScopeGraph::setPaintsUnderlay(bool paints) {
    setAttribute(Qt::WA_OpaquePaintEvent, paints);
    update();
}

void LevelScopeGraph::setCompact(bool compact) {
    compact_ = compact;
    update();
}

QSize LevelScopeGraph::sizeHint() const { return compact_ ? QSize(348, 74) : QSize(600, 150); }

double LevelScopeGraph::stripHeight() const { return compact_ ? 4 : 6; }

void LevelScopeGraph::paintEvent(QPaintEvent* event) {
    // The kept backdrop is the bottom layer and covers the whole widget.
    if (!paintsUnderlay()) return canvas_.paintCovering(*this, [this](QPainter& p) { paint(p, QSizeF(size())); });
    // With the underlay the picture is opaque too (the widget is marked so),
    // and the canvas keeps it between repaints: a repaint of a few rows
    // paints the graph once, clipped to them, over the last picture.
    canvas_.paintRegion(*this, QRegion(event->rect()), [this](QPainter& p, const QRect&) { paint(p, QSizeF(size())); });
}

void LevelScopeGraph::paint(QPainter& p, QSizeF size) const {
    using M = LevelScopeMapping;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const double W = size.width(), H = size.height();
    const double thresholdDb = settings_.thresholdDb();
    const double floor = M::floorDb(history_, thresholdDb);
    const double ceiling = M::ceilingDb;
    const int n = static_cast<int>(history_.size());

    const QBrush underlay = paintsUnderlay() ? GraphPainting::underlay(*this) : QBrush();
    backdrop_.paint(p, size,
                    {floor, compact_ ? 1.0 : 0.0, static_cast<double>(pal.cacheKey()),
                     static_cast<double>(underlay.color().rgba()), static_cast<double>(underlay.style())},
                    [&](QPainter& b) {
                        if (paintsUnderlay()) b.fillRect(QRectF(0, 0, W, H), underlay);
                        b.setRenderHint(QPainter::Antialiasing);
                        GraphPainting::background(b, QRectF(0, 0, W, H), pal);
                        b.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.07), 1));
                        for (double g : M::gridValues(compact_, floor, ceiling)) {
                            const double y = M::y(g, floor, ceiling, H);
                            b.drawLine(QPointF(0, y), QPointF(W, y));
                        }
                    });

    if (n > 1) {
        auto trace = [&](auto level) {
            std::vector<QPointF> points;
            points.reserve(history_.size());
            for (int j = 0; j < n; ++j)
                points.emplace_back(M::x(j, n, capacity_, W),
                                    M::y(level(history_[static_cast<std::size_t>(j)]), floor, ceiling, H));
            return points;
        };
        p.setPen(Qt::NoPen);
        if (settings_.detectionFilterMode() != DetectionFilterMode::off)
            GraphPainting::fillAreaUnder(p, trace([](const LevelHistorySample& s) { return s.rawDb; }), H,
                                         Theme::color(ThemeColor::secondary, pal, 0.18));
        const std::vector<QPointF> detector = trace([](const LevelHistorySample& s) { return s.detectorDb; });
        GraphPainting::fillAreaUnder(p, detector, H, Theme::color(ThemeColor::green, pal, 0.35));
        QPen line(Theme::color(ThemeColor::green, pal), compact_ ? 1 : 1.5);
        line.setJoinStyle(Qt::RoundJoin);
        GraphPainting::strokePolyline(p, detector, line);

        const double t = M::y(thresholdDb, floor, ceiling, H);
        std::vector<QPointF> over = detector;
        for (QPointF& pt : over) pt.setY(std::min(t, pt.y()));
        GraphPainting::fillAreaUnder(p, GraphPainting::withoutHorizontalRuns(over), t,
                                     Theme::color(ThemeColor::red, pal, 0.55));

        // One path, so the dashes run on evenly across the samples.
        p.strokePath(GraphPainting::polyline(GraphPainting::withoutHorizontalRuns(
                         trace([](const LevelHistorySample& s) { return s.thresholdDb; }))),
                     Theme::dashedPen(Theme::color(ThemeColor::accent, pal), 1.5, 5, 3));

        const double strip = stripHeight();
        for (const M::Run& run : M::triggerRuns(history_, capacity_, W))
            p.fillRect(QRectF(run.left, H - strip, run.right - run.left, strip), Theme::color(ThemeColor::red, pal));
    }

    const QColor secondary = Theme::color(ThemeColor::secondary, pal);
    if (compact_) {
        if (n < 2) {
            p.setFont(Theme::font(TextStyle::caption2));
            p.setPen(secondary);
            p.drawText(QRectF(0, 0, W, H), Qt::AlignCenter, QStringLiteral("no signal yet"));
        }
        return;
    }
    p.setFont(Theme::monospacedSystemFont(9));
    p.setPen(secondary);
    for (double g : M::labelValues(floor))
        labels_.draw(p, QRectF(18 - 20, M::labelY(g, floor, H) - 7, 40, 14),
                     QString::number(static_cast<long long>(g)));
    if (n < 2) {
        p.setFont(Theme::font(TextStyle::callout));
        p.drawText(QRectF(0, 0, W, H), Qt::AlignCenter, QStringLiteral("Start listening to see the room"));
    }
}

}  // namespace hushnow
