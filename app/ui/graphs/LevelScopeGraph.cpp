#include "app/ui/graphs/LevelScopeGraph.h"

#include "app/settings/Settings.h"
#include "app/ui/style/GraphPainting.h"
#include "app/ui/graphs/LevelScopeMapping.h"
#include "app/ui/style/Theme.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace hushnow {

LevelScopeGraph::LevelScopeGraph(Settings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&settings_, &Settings::thresholdDbChanged, this, qOverload<>(&LevelScopeGraph::update));
    connect(&settings_, &Settings::detectionFilterModeChanged, this, qOverload<>(&LevelScopeGraph::update));
}

void LevelScopeGraph::setHistory(std::vector<LevelHistorySample> history, int capacity) {
    using M = LevelScopeMapping;
    // Not listening, the same history comes back at every refresh.
    if (capacity == capacity_ && history == history_) return;
    const int added = capacity == capacity_ ? M::newSamples(history_, history) : 0;
    const double thresholdDb = settings_.thresholdDb();
    const bool sameScale = M::floorDb(history_, thresholdDb) == M::floorDb(history, thresholdDb);
    history_ = std::move(history);
    capacity_ = capacity;
    if (added == 0 || !sameScale || !paintsUnderlay()) {
        shiftX_ = 0;
        originX_ = 0;
        return update();
    }
    // Every sample moved left by `added` steps: scroll what the window shows
    // by the whole pixels and carry the rest in the traces' offset, so that
    // a step shorter than a pixel draws only the newest samples until the
    // steps add up to one.
    const double exact = shiftX_ + added * M::step(capacity_, width());
    const long long whole = static_cast<long long>(std::floor(exact));
    shiftX_ = exact - static_cast<double>(whole);
    originX_ += whole;
    if (whole >= width() / 2) return update();
    // The window system moves the pixels where it can (on the X server, with
    // no copy here); where it cannot, Qt marks the whole graph for a repaint.
    if (whole > 0) scroll(static_cast<int>(-whole), 0);
    update(scrolledIn(static_cast<int>(whole)));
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

void LevelScopeGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

void LevelScopeGraph::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
}

QRegion LevelScopeGraph::scrolledIn(int shift) const {
    const double step = LevelScopeMapping::step(capacity_, width());
    // Lines up to 1.5 wide with their antialiasing, a closed area's edge
    // and the card's rounded corners, on both sides; at the left also the
    // scale's labels, which stay put while the picture under them moves.
    constexpr int edge = 8;
    const int left = std::max(static_cast<int>(std::ceil(2 * step)) + edge, compact_ ? 0 : labelsRight + shift);
    const int right = shift + edge;
    return QRegion(0, 0, left, height()) | QRegion(std::max(width() - right, 0), 0, right, height());
}

void LevelScopeGraph::paintEvent(QPaintEvent* event) {
    // The kept backdrop is the bottom layer and covers the whole widget.
    if (!paintsUnderlay()) return canvas_.paintCovering(*this, [this](QPainter& p) { paint(p, QSizeF(size())); });
    // With the underlay the picture is opaque too (the widget is marked so).
    // As the history moves on, the shown picture is scrolled and only what
    // scrolled in is asked for; any part is drawn from the samples as the
    // whole would be. The labels stay put, so they go over it on the widget.
    canvas_.paintRegion(*this, event->region(),
                        [this](QPainter& p, const QRect& area) { paintPicture(p, QSizeF(size()), area); });
    QPainter painter(this);
    paintLabels(painter, QSizeF(size()));
}

void LevelScopeGraph::paint(QPainter& painter, QSizeF size) const {
    paintPicture(painter, size, {});
    paintLabels(painter, size);
}

void LevelScopeGraph::paintPicture(QPainter& p, QSizeF size, const QRectF& area) const {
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
    backdrop_.putUnder(p, size,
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
        // The samples that can show in `area`: a step and a line's width to
        // either side of it, and one more sample for the joins.
        int first = 0, last = n - 1;
        if (!area.isEmpty()) {
            const double step = M::step(capacity_, W);
            const double reach = 2 * step + 4;
            const auto at = [&](double x) { return n - 1 - (W + shiftX_ - x) / step; };
            first = std::clamp(static_cast<int>(std::floor(at(area.left() - reach))) - 1, 0, n - 1);
            last = std::clamp(static_cast<int>(std::ceil(at(area.right() + reach))) + 1, first, n - 1);
        }
        auto trace = [&](auto level) {
            std::vector<QPointF> points;
            points.reserve(static_cast<std::size_t>(last - first + 1));
            for (int j = first; j <= last; ++j)
                points.emplace_back(M::x(j, n, capacity_, W) + shiftX_,
                                    M::y(level(history_[static_cast<std::size_t>(j)]), floor, ceiling, H));
            return points;
        };
        const auto origin = static_cast<double>(originX_);
        p.setPen(Qt::NoPen);
        if (settings_.detectionFilterMode() != DetectionFilterMode::off)
            GraphPainting::fillAreaUnder(p, trace([](const LevelHistorySample& s) { return s.rawDb; }), H,
                                         Theme::color(ThemeColor::secondary, pal, 0.18), origin);
        const std::vector<QPointF> detector = trace([](const LevelHistorySample& s) { return s.detectorDb; });
        GraphPainting::fillAreaUnder(p, detector, H, Theme::color(ThemeColor::green, pal, 0.35), origin);
        GraphPainting::strokeSegments(p, detector, QPen(Theme::color(ThemeColor::green, pal), compact_ ? 1 : 1.5));

        const double t = M::y(thresholdDb, floor, ceiling, H);
        std::vector<QPointF> over = detector;
        for (QPointF& pt : over) pt.setY(std::min(t, pt.y()));
        GraphPainting::fillAreaUnder(p, GraphPainting::withoutHorizontalRuns(over), t,
                                     Theme::color(ThemeColor::red, pal, 0.55), origin);

        GraphPainting::strokeDashedSegments(
            p, GraphPainting::withoutHorizontalRuns(trace([](const LevelHistorySample& s) { return s.thresholdDb; })),
            Theme::dashedPen(Theme::color(ThemeColor::accent, pal), 1.5, 5, 3), origin);

        const double strip = stripHeight();
        for (const M::Run& run : M::triggerRuns(history_, capacity_, W))
            p.fillRect(QRectF(run.left + shiftX_, H - strip, run.right - run.left, strip),
                       Theme::color(ThemeColor::red, pal));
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
    if (n < 2) {
        p.setFont(Theme::font(TextStyle::callout));
        p.setPen(secondary);
        p.drawText(QRectF(0, 0, W, H), Qt::AlignCenter, QStringLiteral("Start listening to see the room"));
    }
}

void LevelScopeGraph::paintLabels(QPainter& p, QSizeF size) const {
    using M = LevelScopeMapping;
    if (compact_) return;
    const double floor = M::floorDb(history_, settings_.thresholdDb());
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Theme::monospacedSystemFont(9));
    p.setPen(Theme::color(ThemeColor::secondary, palette()));
    for (double g : M::labelValues(floor))
        labels_.draw(p, QRectF(labelsRight - 40, M::labelY(g, floor, size.height()) - 7, 40, 14),
                     QString::number(static_cast<long long>(g)));
}

}  // namespace hushnow
