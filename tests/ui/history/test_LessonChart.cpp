/*
 * Tests for the history lesson chart. The first test draws the over-threshold band two ways on the
 * same 110-px image and requires the two images to match within 2: once as path subtraction, and
 * once as the two lines that OverThreshold::of builds. The other tests build synthetic lessons
 * with lessonOf and draw them with rendered. They check three things: a chart fed updates one by
 * one draws what a chart shown only the first and the last update draws; a growing lesson's axis
 * widens in steps; and a live update repaints only a strip at the right unless the scale moves.
 */
#include "app/ui/history/LessonChart.h"
#include "app/ui/history/OverThreshold.h"
#include "app/ui/style/GraphPainting.h"
#include "tests/support/ImageDifference.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace hushnow {
namespace {

// The stepped threshold line through the plot, as the chart draws it.
std::vector<QPointF> thresholdLine(double left, double right, double first, const std::vector<ThresholdStep>& steps) {
    // The line opens at the left edge at the first threshold level, so the area under it covers
    // the whole plot width.
    std::vector<QPointF> line{{left, first}};
    for (const ThresholdStep& s : steps) {
        // Each step adds two points at the same x, a vertical drop or rise from its old level to
        // its new one.
        line.emplace_back(s.at, s.before);
        line.emplace_back(s.at, s.after);
    }
    // The line runs to the right edge at the level of the last step, or at the first level when
    // there are no steps. For example, with left 0, right 110, first 50 and one step {40.6, 50,
    // 28}, the line is (0,50) (40.6,50) (40.6,28) (110,28).
    line.emplace_back(right, steps.empty() ? first : steps.back().after);
    return line;
}

// The two lines fill what the path subtraction they replace filled: the area
// under the clamped level less the area under the threshold.
TEST(OverThresholdTest, FillsWhatTheSubtractionFilled) {
    // One scene per case: the y of each level column, the threshold's starting y and its steps,
    // all on a 100-px-deep plot.
    struct Case {
        const char* what;
        std::vector<double> levels;  // y of each column, 10 px apart from x = 15.3
        double first;
        std::vector<ThresholdStep> steps;
    };
    const std::vector<Case> cases{
        {"a flat threshold", {90, 40, 60, 95, 20, 30, 80, 80, 10, 90}, 50, {}},
        {"a step up between two columns, the line dipping under it",
         {90, 30, 45, 20, 60, 70, 30, 90},
         50,
         {{40.6, 50, 28}}},
        {"a step down between two columns, the line dipping under the old level",
         {90, 20, 10, 45, 60, 70, 30, 90},
         30,
         {{37.2, 30, 65}}},
        {"a step on a column", {90, 20, 40, 45, 60, 70, 30, 90}, 50, {{45.3, 50, 35}}},
        {"two steps between the same two columns",
         {40, 20, 10, 25, 60, 70, 30, 90},
         50,
         {{32.1, 50, 15}, {38.7, 15, 60}}},
        {"steps before the first column and after the last", {40, 20, 45, 90}, 50, {{5, 70, 50}, {70, 50, 30}}},
        {"nothing over the threshold", {90, 80, 95, 70}, 50, {{30, 50, 60}}},
    };
    // Both fills are built from the same inputs, so any pixel difference comes from how each one
    // draws.
    for (const Case& c : cases) {
        const double bottom = 100;
        std::vector<QPointF> over;
        std::vector<double> thresholdYs;
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            const double at = 15.3 + 10.0 * static_cast<double>(i);  // off the pixel grid
            // The threshold at a column is the `after` of the last step at or left of it. Steps
            // are listed in order, so later ones override earlier ones.
            double level = c.first;
            for (const ThresholdStep& s : c.steps)
                if (s.at <= at) level = s.after;
            thresholdYs.push_back(level);
            // In image y, a smaller value is higher, so min lifts nothing. It pins a column that
            // is under the threshold onto the threshold, where it adds no area. In the flat case,
            // 90 becomes 50, while 40 stays 40, which is 10 px over.
            over.emplace_back(at, std::min(c.levels[i], level));
        }
        // The threshold spans the full image width, so the subtraction removes everything under
        // it, including outside the first and last columns.
        const std::vector<QPointF> threshold = thresholdLine(0, 110, c.first, c.steps);
        // Draws either the subtracted path or the two-line fill. Everything else (white canvas,
        // antialiasing, translucent red) is the same in both.
        auto paint = [&](bool subtracted) {
            QImage image(110, 110, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor red(200, 30, 30, 140);
            if (subtracted) {
                p.fillPath(
                    GraphPainting::areaUnder(over, bottom).subtracted(GraphPainting::areaUnder(threshold, bottom)),
                    red);
            } else {
                // OverThreshold::of is given the pinned level points, the threshold y at each
                // column and the steps. It returns the upper and lower lines to fill between.
                const OverThreshold between = OverThreshold::of(over, thresholdYs, c.steps);
                GraphPainting::fillBetween(p, between.upper, between.lower, red);
            }
            return image;
        };
        // A tolerance of 2 allows for antialiased edges that land a little differently.
        EXPECT_LE(test::largestDifference(paint(true), paint(false)), 2) << c.what;
    }
}

// A lesson of `seconds` seconds, loud every few minutes, the threshold
// changed twice.
LessonDetail lessonOf(std::int64_t id, int seconds, float shift = 0) {
    // Builds a lesson whose per-second levels vary smoothly, with loud stretches, and whose
    // threshold changes twice. `shift` moves every level by the same number of dB.
    LessonDetail d;
    d.lesson = Lesson{id,
                      QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC),
                      static_cast<double>(seconds),
                      60,
                      1,
                      40,
                      -9,
                      -35,
                      -28,
                      DetectorMode::rms};
    for (int s = 0; s < seconds; ++s) {
        // A sine wave of ±8 dB around -45 dB, with a period of about 44 s, plus 20 dB in the first
        // 40 s of every 300 s. For example, s = 0 gives -25 dB and s = 100 gives about -46.3 dB.
        const float mean = static_cast<float>(-45 + 8 * std::sin(s / 7.0) + (s % 300 < 40 ? 20 : 0)) + shift;
        // Each second stores a value 6 dB over the mean and the mean itself.
        d.seconds.push_back({s, mean + 6, mean});
    }
    d.signs = {{0, 30, 70}};
    // Threshold changes at 0, a third and two thirds of the length. A 600-s lesson changes to -24
    // at 200 s and to -30 at 400 s.
    d.changes = {{0, -28, DetectorMode::rms},
                 {seconds / 3.0, -24, DetectorMode::rms},
                 {seconds * 2 / 3.0, -30, DetectorMode::rms}};
    return d;
}

QImage rendered(LessonChart& chart) {
    // The image takes the chart's size, and a transparent fill leaves only what the chart paints.
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    chart.render(&image);
    return image;
}

// A chart that followed a lesson update by update draws what a chart shown
// only the first and the last of them draws: nothing it kept from earlier is
// stale, and a growing lesson's axis depends only on how far it grew.
TEST(LessonChartTest, FollowingALessonDrawsWhatShowingItOnceDraws) {
    struct Case {
        const char* what;
        std::vector<LessonDetail> shown;  // the last is compared
    };
    LessonDetail rewritten = lessonOf(1, 600);
    rewritten.seconds.back().meanDb = -12;
    rewritten.seconds.back().maxDb = -6;
    const std::vector<Case> cases{
        {"a live lesson growing", {lessonOf(1, 300), lessonOf(1, 305), lessonOf(1, 900), lessonOf(1, 3000)}},
        {"its last second written again", {lessonOf(1, 600), rewritten}},
        {"another lesson of the same length", {lessonOf(1, 600), lessonOf(2, 600, 7)}},
        {"another, shorter lesson", {lessonOf(1, 3000), lessonOf(2, 200, -5)}},
        {"no lesson in between", {lessonOf(1, 600), LessonDetail{}, lessonOf(1, 600, 3)}},
    };
    for (const Case& c : cases) {
        // `following` sees every update. `once` sees only the first and the last, so both charts
        // start from the same lesson before the compared one.
        LessonChart following, once;
        following.resize(640, 240);
        once.resize(640, 240);
        for (const LessonDetail& d : c.shown) {
            // A lesson with no seconds is passed as nullopt, which empties the chart between
            // lessons.
            following.setDetail(d.seconds.empty() ? std::nullopt : std::optional(d));
            // Rendering after each update makes the chart build and keep whatever it keeps between
            // paints, which the final comparison must find up to date.
            rendered(following);
        }
        // Showing the first lesson before the last matters because a growing lesson's axis depends
        // on where it started.
        once.setDetail(c.shown.front().seconds.empty() ? std::nullopt : std::optional(c.shown.front()));
        once.setDetail(c.shown.back());
        // The two images must be identical, pixel for pixel.
        EXPECT_EQ(test::largestDifference(rendered(following), rendered(once)), 0) << c.what;
    }
}

TEST(LessonChartTest, AGrowingLessonsAxisWidensInSteps) {
    struct Case {
        double seconds, axis;
    };
    // Lengths round up to a step: anything up to 300 s takes 300, 301 takes 600, 2701 takes 3600,
    // one second over 8 h takes 12 h, and 30 h takes two days.
    for (const Case& c : std::vector<Case>{{1, 300},
                                           {300, 300},
                                           {301, 600},
                                           {2700, 2700},
                                           {2701, 3600},
                                           {8 * 3600, 8 * 3600},
                                           {8 * 3600 + 1, 12 * 3600},
                                           {30 * 3600, 2 * 86400}})
        EXPECT_EQ(LessonChart::steppedLength(c.seconds), c.axis) << c.seconds;

    LessonChart chart;
    chart.resize(640, 240);
    chart.setDetail(lessonOf(1, 1000));
    // The first lesson shown gets an axis of exactly its own length, with no rounding.
    EXPECT_EQ(chart.axisSeconds(), 1000) << "a lesson picked fits the chart";
    chart.setDetail(lessonOf(1, 1005));
    // When the same lesson grows past 1000 s, the axis jumps to a stepped length with room to
    // spare: 1005 gives 1200 and 1230 gives 1800.
    EXPECT_EQ(chart.axisSeconds(), 1200) << "once it grows, it has room to grow";
    chart.setDetail(lessonOf(1, 1190));
    EXPECT_EQ(chart.axisSeconds(), 1200);
    chart.setDetail(lessonOf(1, 1230));
    EXPECT_EQ(chart.axisSeconds(), 1800);
    chart.setDetail(lessonOf(2, 1230));
    // A different id means a new lesson, so the axis is again its exact length.
    EXPECT_EQ(chart.axisSeconds(), 1230) << "another lesson fits again";
}

// Only the strip a live lesson's update changes is painted again, and what
// that paints over the earlier picture is the picture of the whole update.
TEST(LessonChartTest, AnUpdatePaintsOnlyWhatItChanges) {
    struct Case {
        const char* what;
        LessonDetail before, after;
        bool whole;  // the update moves the scale
    };
    const LessonDetail growing = lessonOf(1, 5000);
    // The same lesson some seconds on, as the store reads it back.
    auto grown = [&](int more) {
        LessonDetail d = growing;
        const LessonDetail longer = lessonOf(1, 5000 + more);
        d.lesson.durationSeconds = longer.lesson.durationSeconds;
        d.seconds = longer.seconds;
        return d;
    };
    // Each variant changes one thing in the last seconds: an added sign, a threshold change at
    // 5003 s, or a last second at -110 dB.
    LessonDetail louder = grown(5);
    louder.signs.push_back({1, 4990, 5005});
    LessonDetail reset = grown(5);
    reset.changes.push_back({5003, -20, DetectorMode::rms});
    LessonDetail quieter = grown(5);
    quieter.seconds.back().meanDb = -110;
    // `whole` marks the cases that must repaint the entire chart: a lower scale, and 5405 s
    // outgrowing the 5400-s axis.
    const std::vector<Case> cases{
        {"five more seconds", growing, grown(5), false},  {"a sign comes up", growing, louder, false},
        {"the threshold changed", growing, reset, false}, {"a quieter second lowers the scale", growing, quieter, true},
        {"past the axis", growing, grown(405), true},
    };
    for (const Case& c : cases) {
        LessonChart chart;
        chart.resize(900, 240);
        // Starting from a 4000-s cut of the lesson makes the 5000-s version count as growth, so
        // its axis is stepped, not fitted.
        LessonDetail start = c.before;
        start.seconds.resize(4000);
        start.lesson.durationSeconds = 4000;
        chart.setDetail(start);
        chart.setDetail(c.before);  // growing: its axis is now 5400 s
        // The chart must be on screen to receive real paint events.
        chart.show();
        const QImage shown = rendered(chart);

        // Collects the union of every paint region the chart receives. Returning false lets the
        // paint go ahead.
        struct PaintedArea : QObject {
            QRegion region;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } painted;
        // Pending paints from showing are flushed before the filter is installed, so only the
        // update's repaint is counted.
        QCoreApplication::processEvents();
        chart.installEventFilter(&painted);
        chart.setDetail(c.after);
        QCoreApplication::processEvents();
        chart.removeEventFilter(&painted);

        const QRect area = painted.region.boundingRect();
        if (c.whole) {
            EXPECT_EQ(area, chart.rect()) << c.what;
            continue;
        }
        // A partial repaint must start past 80% of the width, so only the end of the lesson is
        // painted again.
        EXPECT_GT(area.left(), chart.width() * 8 / 10) << c.what;
        // Outside the strip the whole picture of the update is what was shown.
        auto outside = [&](QImage picture) {
            QPainter p(&picture);
            // Source composition makes the transparent fill replace the strip's pixels instead of
            // blending over them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(area, Qt::transparent);
            p.end();
            return picture;
        };
        // Outside the repainted strip, the full re-render after the update must match what was on
        // screen before it.
        EXPECT_EQ(test::largestDifference(outside(shown), outside(rendered(chart))), 0) << c.what;
    }
}

}  // namespace
}  // namespace hushnow
