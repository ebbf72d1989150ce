/*
 * Draws one lesson's detail as a level-over-time chart. It shows a dB grid and minute labels,
 * shaded sign intervals, hatched listening gaps, the loudest level as a grey area, the mean as a
 * green area and line, and the threshold as a dashed step line, with red where the loudest level
 * rose over it. setDetail is how data comes in: it refreshes the cached per-second energies and
 * fixes the time axis and the dB floor. When the same lesson keeps growing, it holds the axis on
 * stepped lengths and repaints only from the earliest change. PlotGeometry is shared by paintEvent
 * and changedArea, so both agree on where a time falls, and paintEvent merges seconds into at most
 * one column per pixel.
 */
#include "app/ui/history/LessonChart.h"

#include "app/ui/history/OverThreshold.h"
#include "app/ui/style/GraphPainting.h"
#include "app/ui/style/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

constexpr double ceilingDb = 0;
constexpr double leftMargin = 36;    // the level labels
constexpr double topMargin = 8;      // half a level label sits above the top line
constexpr double bottomMargin = 18;  // the time labels

// One column of the chart: the seconds that fall in it, merged.
struct Column {
    float maxDb = -140;
    // Sums each second's linear power, 10 to the power of its mean dB over 10, so the column's
    // mean averages power rather than dB; count divides it.
    double energy = 0;
    int count = 0;
};

// Where the plot sits in the widget, and where a time falls in it.
struct PlotGeometry {
    QRectF plot;
    double axisSeconds;
    int columns;

    // The plot is at least one pixel each way and the axis at least one second, so nothing divides
    // by zero. Columns are the smaller of the plot's width in pixels and the axis in seconds,
    // rounded up. A 600 px plot over a 3600 s axis gives 600 columns of six seconds each; over a
    // 120 s axis it gives 120 columns.
    PlotGeometry(QSize size, double axis)
        : plot(leftMargin, topMargin, std::max(1.0, size.width() - leftMargin),
               std::max(1.0, size.height() - topMargin - bottomMargin)),
          axisSeconds(std::max(axis, 1.0)),
          // One column per pixel at most: a long lesson's seconds are merged.
          columns(std::max(
              1, std::min(static_cast<int>(std::ceil(plot.width())), static_cast<int>(std::ceil(axisSeconds))))) {}

    double x(double seconds) const { return plot.left() + plot.width() * std::clamp(seconds / axisSeconds, 0.0, 1.0); }
    int column(double seconds) const {
        // Half a second is added before scaling, the result is cut down, and then it is clamped to
        // the last column. With 600 columns over 3600 s, second 5 gives 0.92, which is column 0,
        // and second 6 gives 1.08, which is column 1.
        return std::clamp(static_cast<int>((seconds + 0.5) / axisSeconds * columns), 0, columns - 1);
    }
    double columnX(int c) const { return plot.left() + plot.width() * (c + 0.5) / columns; }
};

// The later of the recorded duration and the end of the last second: a duration of 100 with a last
// second of 119 gives 120.
double lengthOf(const LessonDetail& detail) {
    if (detail.seconds.empty()) return detail.lesson.durationSeconds;
    return std::max(detail.lesson.durationSeconds, static_cast<double>(detail.seconds.back().second + 1));
}

// The earliest time at which two lists of intervals differ: a changed end
// counts from the earlier end, anything else from its start.
template <typename Interval>
double firstChange(const std::vector<Interval>& before, const std::vector<Interval>& after, double from) {
    // Pairs are compared by index, an interval that only one list has counts from its start, and
    // from only ever comes down. A sign that went from 10–20 to 10–25 gives min(from, 20).
    const std::size_t common = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (before[i] == after[i]) continue;
        from = std::min(from, before[i].startSeconds == after[i].startSeconds
                                  ? std::min(before[i].endSeconds, after[i].endSeconds)
                                  : std::min(before[i].startSeconds, after[i].startSeconds));
    }
    for (std::size_t i = common; i < before.size(); ++i) from = std::min(from, before[i].startSeconds);
    for (std::size_t i = common; i < after.size(); ++i) from = std::min(from, after[i].startSeconds);
    return from;
}

}  // namespace

LessonChart::LessonChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LessonChart::setPlaceholder(const QString& text) {
    if (placeholder_ == text) return;
    placeholder_ = text;
    update();
}

void LessonChart::setDetail(std::optional<LessonDetail> detail) {
    std::optional<LessonDetail> before = std::move(detail_);
    const double axisBefore = axisSeconds_, floorBefore = floorDb_;
    const bool sameLesson = before && detail && before->lesson.id == detail->lesson.id;
    // growing_ becomes true when the same lesson gets longer, and stays true while the same lesson
    // keeps coming; a different lesson, or none, resets it.
    growing_ = sameLesson && (growing_ || lengthOf(*detail) > lengthOf(*before));
    detail_ = std::move(detail);
    keepEnergies();
    axisSeconds_ = 0;
    if (detail_) {
        const double length = lengthOf(*detail_);
        // A growing lesson's axis is its stepped length, never less than the axis before, so the
        // scale stays put between steps. Otherwise the axis is the exact length.
        axisSeconds_ = growing_ ? std::max(axisBefore, steppedLength(length)) : length;
        floorDb_ = floorDb(*detail_);
    }
    // The same lesson repaints from its first changed time rightwards; another lesson, or none,
    // repaints everything.
    update(sameLesson ? changedArea(before, axisBefore, floorBefore) : rect());
}

// Returns the shortest listed number of minutes that holds the length, and past a day, whole days:
// 301 s gives 600, 1000 s gives 1200, and 90000 s gives 172800.
double LessonChart::steppedLength(double seconds) {
    static constexpr double minutes[] = {5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 480, 720, 1440};
    for (double m : minutes)
        if (seconds <= m * 60) return m * 60;
    return std::ceil(seconds / 86400) * 86400;
}

QRect LessonChart::changedArea(const std::optional<LessonDetail>& before, double axisBefore, double floorBefore) const {
    // A new scale, or a lesson that lost seconds, moves everything.
    if (!before || !detail_ || axisBefore != axisSeconds_ || floorBefore != floorDb_ ||
        before->lesson.thresholdDb != detail_->lesson.thresholdDb || before->seconds.empty() ||
        detail_->seconds.size() < before->seconds.size())
        return rect();
    // The last second drawn may have been written again since.
    double from = before->seconds.back().second;
    // Starting from the last second drawn, the time comes down to the first sign, gap or setting
    // change that differs.
    from = firstChange(before->signs, detail_->signs, from);
    from = firstChange(before->gaps, detail_->gaps, from);
    const std::size_t common = std::min(before->changes.size(), detail_->changes.size());
    std::size_t same = 0;
    while (same < common && before->changes[same] == detail_->changes[same]) ++same;
    // Changes are compared by index up to the first difference, and the change at that index in
    // either list counts.
    if (same < before->changes.size()) from = std::min(from, before->changes[same].atSeconds);
    if (same < detail_->changes.size()) from = std::min(from, detail_->changes[same].atSeconds);

    // The lines reach the changed column from the one before it; the pens and
    // their antialiasing spill a few pixels further.
    const PlotGeometry geometry(size(), axisSeconds_);
    // The left edge is the changed time's x or the centre of the column before it, whichever is
    // further left, less 4 px. At column 0 the column before lies left of the plot, and x0 clamps
    // at 0. The area runs to the right edge at full height.
    const double left = std::min(geometry.x(from), geometry.columnX(geometry.column(from) - 1)) - 4;
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    return QRect(x0, 0, width() - x0, height());
}

// Means are compared with the ones kept, and only a changed or new second computes its power
// again. A reused value is right whenever the mean matches, because the energy depends on nothing
// else.
void LessonChart::keepEnergies() {
    if (!detail_) {
        keptMeans_.clear();
        energies_.clear();
        return;
    }
    // A second rewritten since, or another lesson, differs in its mean.
    const std::vector<LessonSecond>& seconds = detail_->seconds;
    const std::size_t kept = std::min(keptMeans_.size(), seconds.size());
    keptMeans_.resize(seconds.size());
    energies_.resize(seconds.size());
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        if (i < kept && keptMeans_[i] == seconds[i].meanDb) continue;
        keptMeans_[i] = seconds[i].meanDb;
        energies_[i] = std::pow(10.0, seconds[i].meanDb / 10.0);
    }
}

// Takes the lowest of the thresholds and of the means above -140, less 8 dB, rounds down to a
// multiple of 10, and clamps to -120..-40. A lowest of -63 gives -71, then -80; a lowest of -30
// gives -40.
double LessonChart::floorDb(const LessonDetail& detail) {
    double lowest = detail.lesson.thresholdDb;
    for (const SettingChange& change : detail.changes) lowest = std::min(lowest, change.thresholdDb);
    for (const LessonSecond& second : detail.seconds)
        if (second.meanDb > -140) lowest = std::min(lowest, static_cast<double>(second.meanDb));
    return std::clamp(std::floor((lowest - 8) / 10) * 10, -120.0, -40.0);
}

void LessonChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPalette& pal = palette();
    const PlotGeometry geometry(size(), axisSeconds_);
    const QRectF& plot = geometry.plot;
    GraphPainting::background(p, plot, pal);

    p.setFont(Theme::font(TextStyle::callout));
    p.setPen(Theme::color(ThemeColor::secondary, pal));
    // No detail shows the placeholder; a detail with no seconds says that nothing was heard.
    if (!detail_ || detail_->seconds.empty()) {
        p.drawText(plot, Qt::AlignCenter, detail_ ? tr("Nothing was heard in this lesson") : placeholder_);
        return;
    }
    const LessonDetail& d = *detail_;
    const double floor = floorDb_;
    const double length = geometry.axisSeconds;
    const double W = plot.width(), H = plot.height(), left = plot.left(), top = plot.top(), bottom = plot.bottom();
    auto x = [&](double seconds) { return geometry.x(seconds); };
    // y runs downwards: the floor is the plot's bottom and 0 dB its top, and levels outside that
    // range sit on the edge.
    auto y = [&](double db) { return bottom - H * (std::clamp(db, floor, ceilingDb) - floor) / (ceilingDb - floor); };

    // Grid and level labels.
    const double step = ceilingDb - floor > 80 ? 20 : 10;
    // With more than 80 dB of range the grid lines are 20 dB apart, otherwise 10. A floor of -120
    // gives lines from -100 up to 0, and the half-dB slack keeps the 0 line despite rounding.
    p.setFont(Theme::monospacedSystemFont(9));
    for (double g = floor + step; g < ceilingDb + 0.5; g += step) {
        p.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.07), 1));
        p.drawLine(QPointF(left, y(g)), QPointF(left + W, y(g)));
        p.setPen(Theme::color(ThemeColor::secondary, pal));
        p.drawText(QRectF(0, y(g) - 7, leftMargin - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(static_cast<long long>(g)));
    }
    // Time labels: a round number of minutes apart, about 80 pixels.
    const double minutes = length / 60;
    const double targetLabels = std::max(1.0, W / 80);
    double every = 1;
    // Takes the smallest step whose label count fits one label per 80 px. For 60 minutes over 400
    // px, 5 labels fit and a step of 10 would give 6, so labels come every 15 minutes.
    for (double candidate : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 240.0})
        if (minutes / candidate <= targetLabels) {
            every = candidate;
            break;
        }
    for (double m = 0; m <= minutes + 1e-9; m += every) {
        const double at = x(m * 60);
        const QString text = m >= 60 ? QStringLiteral("%1:%2")
                                           .arg(static_cast<int>(m) / 60)
                                           .arg(static_cast<int>(m) % 60, 2, 10, QLatin1Char('0'))
                                     : QStringLiteral("%1 min").arg(static_cast<int>(m));
        // Centred under its tick, but kept inside the widget at either end.
        const double labelLeft = std::clamp(at - 40, 0.0, std::max(0.0, width() - 80.0));
        // A box pushed right by the left edge aligns its text left, and one pushed left by the
        // right edge aligns right, so the text stays near its tick.
        const Qt::Alignment align = labelLeft < at - 40   ? Qt::AlignRight
                                    : labelLeft > at - 40 ? Qt::AlignLeft
                                                          : Qt::AlignHCenter;
        p.drawText(QRectF(labelLeft, bottom + 2, 80, bottomMargin - 2), align | Qt::AlignTop, text);
    }

    p.save();
    // Shades and lines stay inside the plot, out of the label margins; restore lifts the clip at
    // the end.
    p.setClipRect(plot);
    // The sign's intervals, behind everything.
    const QColor signShade = Theme::color(ThemeColor::red, pal, 0.14);
    for (const SignInterval& sign : d.signs) {
        const double x0 = x(sign.startSeconds), x1 = std::max(x(sign.endSeconds), x0 + 1);
        p.fillRect(QRectF(x0, top, x1 - x0, H), signShade);
    }

    // Where it stopped listening within the lesson: no level there.
    const QBrush gapShade(Theme::color(ThemeColor::secondary, pal, 0.35), Qt::BDiagPattern);
    for (const ListeningGap& gap : d.gaps) {
        const double x0 = x(gap.startSeconds), x1 = std::max(x(gap.endSeconds), x0 + 1);
        p.fillRect(QRectF(x0, top, x1 - x0, H), gapShade);
    }

    // A growing lesson's line ends at its latest second, short of the axis.
    const int columns = geometry.column(d.seconds.back().second) + 1;
    // Each column takes the largest maximum of its seconds, sums their energies and counts them.
    std::vector<Column> merged(static_cast<std::size_t>(columns));
    for (std::size_t i = 0; i < d.seconds.size(); ++i) {
        const LessonSecond& second = d.seconds[i];
        Column& column = merged[static_cast<std::size_t>(geometry.column(second.second))];
        column.maxDb = std::max(column.maxDb, second.maxDb);
        column.energy += energies_[i];
        ++column.count;
    }
    std::vector<QPointF> highest, mean;
    highest.reserve(merged.size());
    mean.reserve(merged.size());
    for (int c = 0; c < columns; ++c) {
        const Column& column = merged[static_cast<std::size_t>(c)];
        const double at = geometry.columnX(c);
        // Converts the mean energy back to dB. The 1e-14 floor is -140 dB and keeps log10 away
        // from zero, and an empty column also gives -140.
        const double meanDb = column.count ? 10 * std::log10(std::max(column.energy / column.count, 1e-14)) : -140;
        highest.emplace_back(at, y(column.count ? column.maxDb : -140));
        mean.emplace_back(at, y(meanDb));
    }
    if (columns == 1) {
        // A lesson of a second still shows as a bar.
        highest.insert(highest.begin(), QPointF(left, highest.front().y()));
        mean.insert(mean.begin(), QPointF(left, mean.front().y()));
        // The bar runs from the plot's left edge to the end of the last second, reaching at least
        // half a pixel past the column's centre.
        highest.back().setX(std::max(geometry.columnX(0) + 0.5, x(d.seconds.back().second + 1)));
        mean.back().setX(highest.back().x());
    }
    p.setPen(Qt::NoPen);
    // Grey goes under the loudest levels first, then the green mean over it, then the mean's line
    // on top.
    GraphPainting::fillAreaUnder(p, highest, bottom, Theme::color(ThemeColor::secondary, pal, 0.18));
    GraphPainting::fillAreaUnder(p, mean, bottom, Theme::color(ThemeColor::green, pal, 0.35));
    QPen line(Theme::color(ThemeColor::green, pal), 1.5);
    line.setJoinStyle(Qt::RoundJoin);
    GraphPainting::strokePolyline(p, mean, line);

    // The threshold in force, a step at each change, and what rose over it.
    std::vector<QPointF> threshold;
    // Each change to a different threshold adds a vertical step: two points at its x, before and
    // after, plus a step record with that x and both ys. Equal values are skipped.
    std::vector<ThresholdStep> steps;
    double current = d.lesson.thresholdDb;
    threshold.emplace_back(left, y(current));
    for (const SettingChange& change : d.changes) {
        if (change.thresholdDb == current) continue;
        const double at = x(change.atSeconds);
        steps.push_back({at, y(current), y(change.thresholdDb)});
        threshold.emplace_back(at, y(current));
        current = change.thresholdDb;
        threshold.emplace_back(at, y(current));
    }
    threshold.emplace_back(left + W, y(current));
    // Where the loudest line lies under the threshold, it is lifted onto it: min picks the smaller
    // y, which is the higher point. The threshold comes from thresholdAt at the time each x stands
    // for.
    std::vector<QPointF> over = highest;
    std::vector<double> thresholdYs;
    thresholdYs.reserve(over.size());
    for (QPointF& point : over) {
        thresholdYs.push_back(y(d.thresholdAt((point.x() - left) / W * length)));
        point.setY(std::min(point.y(), thresholdYs.back()));
    }
    // OverThreshold gets the lifted line, the threshold ys and the steps, and what it returns is
    // filled red.
    const OverThreshold between = OverThreshold::of(over, thresholdYs, steps);
    GraphPainting::fillBetween(p, between.upper, between.lower, Theme::color(ThemeColor::red, pal, 0.55));
    p.setBrush(Qt::NoBrush);
    p.setPen(Theme::dashedPen(Theme::color(ThemeColor::accent, pal), 1.5, 5, 3));
    p.drawPath(GraphPainting::polyline(threshold));
    p.restore();
}

}  // namespace hushnow
