/*
 * Tests the level scope and its neighbouring graphs. The pure `LevelScopeMapping` functions choose
 * the decibel floor, place samples on x and y, pick grid and label values, build trigger runs and
 * count the samples a new history adds. Further tests cover `LevelScopeGraph`'s kept grid, its
 * scroll-based repainting and the rule that unchanged input causes no repaint. They also cover
 * `WaveformGraph`'s amplitude, outline and strip fill, and the `GraphPainting` helpers for runs,
 * areas and segments. Drawing tests compare images exactly or within a small per-pixel difference
 * against a whole-shape or full redraw.
 */
#include "app/ui/style/GraphPainting.h"
#include "app/ui/graphs/LevelScopeGraph.h"
#include "app/ui/graphs/LevelScopeMapping.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/graphs/WaveformGraph.h"
#include "tests/support/ImageDifference.h"
#include "tests/ui/QtTestApplication.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace hushnow {
namespace {

using M = LevelScopeMapping;

// Starts from `filler()` and sets the detector and output to the level, the raw value 3 dB above
// it, and the threshold to -30.
LevelHistorySample sample(float detectorDb, bool triggered = false) {
    LevelHistorySample s = LevelHistorySample::filler();
    s.detectorDb = detectorDb;
    s.rawDb = detectorDb + 3;
    s.outputDb = detectorDb;
    s.thresholdDb = -30;
    s.triggered = triggered;
    return s;
}

// A history of untriggered samples, one for each given level.
std::vector<LevelHistorySample> detector(std::initializer_list<float> levels) {
    std::vector<LevelHistorySample> h;
    for (float v : levels) h.push_back(sample(v));
    return h;
}

// Every expected floor is a multiple of 10 between -120 and -40. A detector minimum of -67.5 gives
// -80 and a minimum of -52 gives -60. Levels at -140 or below are ignored, so the threshold of -30
// alone gives -40. A -52 threshold below all levels gives -60. A NaN threshold leaves the -40
// default.
TEST(LevelScopeFloor, FollowsTheQuietestMeasuredLevelIn10dBSteps) {
    struct Case {
        const char* what;
        std::vector<LevelHistorySample> history;
        double thresholdDb;
        double floor;
    };
    const std::vector<Case> cases{
        {"never above -140: the threshold decides", detector({-140, -140, -150}), -30, -40},
        {"empty history", {}, -30, -40},
        {"detector minimum -67.5", detector({-20, -67.5, -40}), -30, -80},
        {"threshold lower than every level", detector({-20, -25}), -52, -60},
        {"exactly 8 dB above a step", detector({-52}), -30, -60},
        {"never below -120", detector({-139}), -30, -120},
        {"never above -40", detector({-10}), 0, -40},
        {"a stray threshold", detector({-20}), std::nan(""), -40},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(M::floorDb(c.history, c.thresholdDb), c.floor) << c.what;
}

// The newest sample sits at the width, and each older one is width/(capacity-1) further left. With
// capacity 450 and width 898, index 0 of a 10-sample history is 9 steps of 2 px left, at 880.
TEST(LevelScopeMappingXY, NewestAtTheRightOneStepPerTick) {
    // A full history spans the width.
    EXPECT_DOUBLE_EQ(M::x(0, 450, 450, 900), 0);
    EXPECT_DOUBLE_EQ(M::x(449, 450, 450, 900), 900);
    // A short one occupies only the right part.
    EXPECT_DOUBLE_EQ(M::x(9, 10, 450, 898), 898);
    EXPECT_DOUBLE_EQ(M::x(0, 10, 450, 898), 898 - 898.0 * 9 / 449);
    // With capacity 1 there is no step to divide by, and the single sample is placed at the right
    // edge.
    EXPECT_DOUBLE_EQ(M::x(0, 1, 1, 100), 100);  // capacity 1 does not divide by zero

    // With a floor of -60 and a height of 120, 0 dB maps to 0 and -60 maps to 120, linear in
    // between. So -30 gives 60, and -90 and +6 are held at the bottom and top edges.
    EXPECT_DOUBLE_EQ(M::y(0, -60, 0, 120), 0);
    EXPECT_DOUBLE_EQ(M::y(-60, -60, 0, 120), 120);
    EXPECT_DOUBLE_EQ(M::y(-30, -60, 0, 120), 60);
    EXPECT_DOUBLE_EQ(M::y(-90, -60, 0, 120), 120);
    EXPECT_DOUBLE_EQ(M::y(6, -60, 0, 120), 0);
}

// The step depends on form and span. Compact uses 30 dB for floors -100 and -80 and 20 dB for -60
// and -40; full uses 20 dB for -100 and -90 and 10 dB for -80. Lines start one step above the
// floor and never pass 0, so compact -80 gives -50 and -20 only.
TEST(LevelScopeGrid, StepsByFormAndSpan) {
    struct Case {
        bool compact;
        double floor;
        std::vector<double> lines;
    };
    const std::vector<Case> cases{
        {true, -100, {-70, -40, -10}},
        {true, -80, {-50, -20}},
        {true, -60, {-40, -20, 0}},
        {true, -40, {-20, 0}},
        {false, -100, {-80, -60, -40, -20, 0}},
        {false, -90, {-70, -50, -30, -10}},
        {false, -80, {-70, -60, -50, -40, -30, -20, -10, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(M::gridValues(c.compact, c.floor, 0), c.lines) << c.compact << " " << c.floor;
}

// Labels use a 20 dB step for floors -120 and -90 and 10 dB for -40, from one step above the floor
// up to minus the step. That is why -90 stops at -30 and has no -10.
TEST(LevelScopeLabels, EveryStepFromTheFloorThroughMinusTheStep) {
    EXPECT_EQ(M::labelValues(-120), (std::vector<double>{-100, -80, -60, -40, -20}));
    EXPECT_EQ(M::labelValues(-90), (std::vector<double>{-70, -50, -30}));
    EXPECT_EQ(M::labelValues(-40), (std::vector<double>{-30, -20, -10}));
    // -20 is halfway from the -40 floor to 0, so its line is at 50 in a 100 px height, and the
    // label's y is 7 less than that.
    EXPECT_DOUBLE_EQ(M::labelY(-20, -40, 100), 100 - 50 - 7);
}

TEST(LevelScopeTriggerStrip, RunsAreAtLeastAPixelAndReachTheEdge) {
    std::vector<LevelHistorySample> h;
    for (bool t : {false, true, true, false, true, false, false, true, true}) h.push_back(sample(-20, t));
    // 9 samples of a 9-sample capacity across 80 pixels: 10 pixels per tick.
    const auto runs = M::triggerRuns(h, 9, 80);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_DOUBLE_EQ(runs[0].left, 10);
    EXPECT_DOUBLE_EQ(runs[0].right, 30);
    EXPECT_DOUBLE_EQ(runs[1].left, 40);
    EXPECT_DOUBLE_EQ(runs[1].right, 50);
    EXPECT_DOUBLE_EQ(runs[2].left, 70);
    // Index 8 is the newest sample at x 80, so its run ends at the right edge.
    EXPECT_DOUBLE_EQ(runs[2].right, 80);  // reaches the newest sample: drawn to the right edge

    // In a long capacity neighbouring ticks are less than a pixel apart.
    const auto thin = M::triggerRuns(detector({-20, -20}), 10000, 100);
    // With capacity 10000 over 100 px, ticks are 0.01 px apart. These samples are not triggered,
    // so there is no run.
    EXPECT_TRUE(thin.empty());
    std::vector<LevelHistorySample> one{sample(-20, true), sample(-20, false)};
    const auto narrow = M::triggerRuns(one, 10000, 100);
    ASSERT_EQ(narrow.size(), 1u);
    // A single triggered sample, far narrower than a pixel, is widened to exactly one pixel.
    EXPECT_DOUBLE_EQ(narrow[0].right - narrow[0].left, 1);
}

// Paints the graph on white through its `paint` method at the given size.
QImage draw(const LevelScopeGraph& graph, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    graph.paint(p, QSizeF(size));
    return image;
}

// A single sample gives no trace to draw, and even its trigger leaves the picture equal to the
// empty history's. Two samples must add something.
TEST(LevelScopeDrawing, ASingleSampleDrawsOnlyTheGridAndText) {
    test::ScratchSettings scratch;
    for (bool compact : {true, false}) {
        LevelScopeGraph graph(*scratch.settings);
        graph.setCompact(compact);
        graph.setHistory({}, 450);
        const QImage empty = draw(graph, QSize(300, 74));
        graph.setHistory({sample(-10, true)}, 450);
        EXPECT_EQ(draw(graph, QSize(300, 74)), empty) << compact;
        graph.setHistory({sample(-10, true), sample(-10, true)}, 450);
        EXPECT_NE(draw(graph, QSize(300, 74)), empty) << compact;
    }
}

// The card and grid are kept from frame to frame: after every change they
// depend on, the graph must paint what a new graph paints.
TEST(LevelScopeDrawing, TheKeptGridFollowsFloorFormSizeAndPalette) {
    test::ScratchSettings scratch;
    LevelScopeGraph kept(*scratch.settings);
    kept.setHistory(detector({-20, -25, -30}), 450);
    QSize size(300, 120);
    // This first draw makes the graph keep its card and grid, so each change below must invalidate
    // what it kept.
    draw(kept, size);
    struct Change {
        const char* what;
        std::function<void(LevelScopeGraph&)> apply;
    };
    // Changes stack: the form, size and palette changes each apply on top of the floor change
    // before them. The "size" change only alters the captured size that the next draw uses.
    for (const Change& c : {Change{"floor",
                                   [](LevelScopeGraph& g) {
                                       g.setHistory(detector({-20, -90, -30}), 450);
                                   }},
                            Change{"form", [](LevelScopeGraph& g) { g.setCompact(true); }},
                            Change{"size", [&size](LevelScopeGraph&) { size = QSize(240, 74); }},
                            Change{"palette", [](LevelScopeGraph& g) {
                                       QPalette dark = g.palette();
                                       dark.setColor(QPalette::WindowText, Qt::white);
                                       g.setPalette(dark);
                                   }}}) {
        c.apply(kept);
        // The fresh graph copies the kept graph's form and palette and is given the floor-changing
        // history, which the kept graph has held since the first change.
        LevelScopeGraph fresh(*scratch.settings);
        fresh.setCompact(kept.isCompact());
        fresh.setPalette(kept.palette());
        fresh.setHistory(detector({-20, -90, -30}), 450);
        EXPECT_EQ(draw(kept, size), draw(fresh, size)) << c.what;
    }
}

// A full history of a room whose level at tick k is `level(k)`, from tick
// `first` on; `edit` may change each sample further.
std::vector<LevelHistorySample> room(int first, const std::function<float(int)>& level,
                                     const std::function<void(int, LevelHistorySample&)>& edit = {}) {
    std::vector<LevelHistorySample> h;
    // 450 samples, the capacity used throughout, so every `room` history is full.
    for (int k = first; k < first + 450; ++k) {
        h.push_back(sample(level(k)));
        if (edit) edit(k, h.back());
    }
    return h;
}

// `newSamples` counts the ticks by which `after` continues `before`, and gives 0 when `after` is
// not such a continuation. From 440 samples to `room(5)`, 10 samples fill the history and 5 shift
// it, which gives 15. A changed sample, another signal, a 200-tick shift, or fewer than two kept
// samples each give 0.
TEST(LevelScopeNewSamples, OnlyAHistoryMovedOnScrolls) {
    const auto level = [](int k) { return static_cast<float>(-60 + 10 * std::sin(k * 0.3)); };
    const std::vector<LevelHistorySample> full = room(0, level);
    // The first `count` samples of `full`: a history that is still filling.
    const auto fillingTo = [&](std::size_t count) {
        return std::vector<LevelHistorySample>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(count));
    };
    struct Case {
        const char* what;
        std::vector<LevelHistorySample> before, after;
        int added;
    };
    const std::vector<Case> cases{
        {"one tick on", full, room(1, level), 1},
        {"three ticks on", full, room(3, level), 3},
        {"filling, two appended", fillingTo(100), fillingTo(102), 2},
        {"filled up in between", fillingTo(440), room(5, level), 15},
        {"a sample changed", full, room(1, level, [](int k, LevelHistorySample& s) { s.triggered = k == 200; }), 0},
        {"another room", full, room(0, [](int k) { return static_cast<float>(-50 + (k % 7)); }), 0},
        {"too long a gap", full, room(200, level), 0},
        {"from nothing", {}, fillingTo(5), 0},
        {"fewer than two kept", fillingTo(1), fillingTo(2), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(M::newSamples(c.before, c.after), c.added) << c.what;
}

// Counts the pixels of the paint events a widget receives.
struct PaintedArea : QObject {
    long long largest = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            long long area = 0;
            // Adds up the rectangles of the paint region, so a scroll that paints only the strip
            // that moved in counts far fewer pixels than the widget's area.
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) area += 1LL * r.width() * r.height();
            largest = std::max(largest, area);
        }
        return false;
    }
};

// On screen, an opaque graph is scrolled and paints only what scrolled in:
// after a run of frames it must show exactly what a full redraw shows, in
// both forms, with the unfiltered trace, a threshold that moved, trigger runs
// and a history still filling.
TEST(LevelScopeScrolling, AfterScrollingThePictureIsWhatAFullRedrawShows) {
    test::ScratchSettings scratch;
    Settings& settings = *scratch.settings;
    settings.setThresholdDb(-30);
    // A quiet ripple near -60 gains a 25 dB swing after tick 470, and the threshold drops to -36
    // at tick 476. A trigger run covers ticks 481–483. All of these enter at the right edge while
    // the histories below scroll.
    const auto level = [](int k) {
        return static_cast<float>(-60 + 3 * std::sin(k * 0.4) + (k > 470 ? 25 * std::sin(k * 0.2) : 0));
    };
    const auto edit = [](int k, LevelHistorySample& s) {
        s.triggered = (k > 480 && k < 484) || k > 492;
        s.thresholdDb = k < 476 ? -30 : -36;
    };
    struct Case {
        const char* what;
        bool compact;
        DetectionFilterMode mode;
        QSize size;
    };
    for (const Case& c : {Case{"full size", false, DetectionFilterMode::off, QSize(600, 150)},
                          Case{"full size, filtered", false, DetectionFilterMode::voice, QSize(601, 150)},
                          Case{"compact", true, DetectionFilterMode::off, QSize(348, 74)}}) {
        settings.setDetectionFilterMode(c.mode);
        QWidget window;
        window.setAutoFillBackground(true);
        auto* graph = new LevelScopeGraph(settings, &window);
        graph->setCompact(c.compact);
        graph->setPaintsUnderlay(true);
        graph->setGeometry(10, 10, c.size.width(), c.size.height());
        window.resize(c.size + QSize(20, 20));
        // The history starts with 300 of 450 samples and grows by 40 at a time, so the graph also
        // redraws while still filling.
        std::vector<LevelHistorySample> filling = room(0, level, edit);
        filling.resize(300);
        graph->setHistory(filling, 450);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.what;
        for (std::size_t count = 301; count < 450; count += 40) {
            filling = room(0, level, edit);
            filling.resize(count);
            graph->setHistory(filling, 450);
            QCoreApplication::processEvents();
        }
        PaintedArea painted;
        graph->installEventFilter(&painted);
        // `first` stays odd, from 1 through 39, so after the first step each frame moves the
        // history 2 ticks on.
        for (int first = 1; first < 40; first += 1 + first % 2) {
            graph->setHistory(room(first, level, edit), 450);
            QCoreApplication::processEvents();
        }
        // A full repaint would cover width × height pixels; staying under a third shows that each
        // frame painted only part of the graph.
        EXPECT_LT(painted.largest, c.size.width() * c.size.height() / 3) << c.what;
        const QImage onScreen =
            window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage redrawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(onScreen.size(), redrawn.size()) << c.what;
        // What scrolled was drawn with the samples' places computed from
        // another offset; rounding may put an edge pixel a level apart.
        EXPECT_LE(test::largestDifference(onScreen, redrawn), 2) << c.what;
    }
}

// Counts the paint events a widget receives.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// While not listening the graphs are refreshed with what they already show:
// that must not repaint them, while anything new must.
TEST(ScrollingGraphs, RepaintOnlyForSomethingNew) {
    test::ScratchSettings scratch;
    const auto steady = [](int k) { return static_cast<float>(-65 + 1.5 * std::sin(k * 0.6)); };
    // A spectrum with every bin at -140 except bin 40, which sits at `loudest`.
    auto frame = [](float loudest) {
        SpectrumFrame f(std::vector<float>(1024, -140.0f), 48000);
        f.magnitudesDb[40] = loudest;
        return f;
    };
    LevelScopeGraph level(*scratch.settings);
    WaveformGraph waveform;
    SpectrumGraph spectrum(*scratch.settings);
    struct Case {
        const char* what;
        QWidget& graph;
        std::function<void()> same, changed;
    };
    // `same` repeats the state the graph already shows and `changed` gives it something new. The
    // two spectrum cases and the weights case reuse one graph, each starting from its own `same`.
    const std::vector<Case> cases{
        {"level", level, [&] { level.setHistory(room(0, steady), 450); },
         [&] { level.setHistory(room(1, steady), 450); }},
        {"waveform", waveform, [&] { waveform.setHistory(room(0, steady), 450); },
         [&] { waveform.setHistory(room(1, steady), 450); }},
        {"spectrum frame", spectrum, [&] { spectrum.setFrame(frame(-40)); }, [&] { spectrum.setFrame(frame(-41)); }},
        {"no spectrum", spectrum, [&] { spectrum.setFrame(std::nullopt); }, [&] { spectrum.setFrame(frame(-40)); }},
        {"profile weights", spectrum, [&] { spectrum.setCombinedWeights(std::vector<float>(32, 0.5f)); },
         [&] { spectrum.setCombinedWeights(std::nullopt); }},
    };
    for (const Case& c : cases) {
        // Runs before the graph is shown, so the first exposure paints this state and the later
        // `same` call repeats it.
        c.same();
        c.graph.resize(300, 100);
        c.graph.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.graph)) << c.what;
        QCoreApplication::processEvents();
        PaintCount count;
        c.graph.installEventFilter(&count);
        c.same();
        QCoreApplication::processEvents();
        EXPECT_EQ(count.paints, 0) << c.what;
        c.changed();
        QCoreApplication::processEvents();
        EXPECT_GT(count.paints, 0) << c.what;
        c.graph.removeEventFilter(&count);
        // Hiding lets the next case, which may reuse this graph, wait for a fresh exposure.
        c.graph.hide();
    }
}

// The amplitude is 10^(dB/20), so -20 dB gives 0.1. It is held at 1 for dB above 0 and is 0 from
// -119 dB down.
TEST(WaveformAmplitude, LinearAndCappedAndSilentBelowMinus119) {
    EXPECT_DOUBLE_EQ(WaveformGraph::amplitude(0), 1);
    EXPECT_DOUBLE_EQ(WaveformGraph::amplitude(6), 1);
    EXPECT_NEAR(WaveformGraph::amplitude(-20), 0.1, 1e-12);
    EXPECT_NEAR(WaveformGraph::amplitude(-118), std::pow(10.0, -118.0 / 20), 1e-15);
    EXPECT_DOUBLE_EQ(WaveformGraph::amplitude(-119), 0);
    EXPECT_DOUBLE_EQ(WaveformGraph::amplitude(-140), 0);
}

TEST(WaveformOutline, MirroredAboutTheCentre) {
    const auto h = detector({-20, -6});
    // Two samples at capacity 2 over 100 × 80 give 5 points. The path starts at the left centre
    // (0, 40) and runs along the upper edge over the samples. It then runs back along the lower
    // edge, where each point is 80 minus its upper twin. -20 dB is 0.1 of the 40 px half height,
    // so it lies 4 px from the centre.
    const auto points =
        WaveformGraph::outline(h, 2, QSizeF(100, 80), [](const LevelHistorySample& s) { return s.detectorDb; });
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], QPointF(0, 40));
    EXPECT_NEAR(points[1].y(), 40 - 40 * 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(points[2].x(), 100);
    EXPECT_NEAR(points[3].y(), 80 - points[2].y(), 1e-9);
    EXPECT_NEAR(points[4].y(), 40 + 40 * 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(points[4].x(), 0);
}

// Filled in strips, the outline covers what it does as one shape, whether
// its middle falls on a pixel boundary or not, and nothing for silence.
TEST(WaveformOutline, StripsFillWhatTheWholeOutlineFills) {
    const auto loud = [](int k) { return static_cast<float>(-14 + 10 * std::sin(k * 0.37)); };
    struct Case {
        const char* what;
        QSize size;
        std::function<float(int)> level;
    };
    // A height of 150 puts the centre at 75, on a pixel boundary, while 151 puts it at 75.5,
    // inside a row. Silence has amplitude 0 and so gives a flat outline that covers nothing.
    for (const Case& c : {Case{"even height", QSize(600, 150), loud}, Case{"odd height", QSize(601, 151), loud},
                          Case{"silence", QSize(300, 101), [](int) { return -140.0f; }}}) {
        const auto points = WaveformGraph::outline(room(0, c.level), 450, QSizeF(c.size),
                                                   [](const LevelHistorySample& s) { return s.detectorDb; });
        const QColor colour(30, 120, 200, 140);
        QImage whole(c.size, QImage::Format_ARGB32_Premultiplied), halves = whole;
        whole.fill(Qt::white);
        halves.fill(Qt::white);
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path = GraphPainting::polyline(points);
            // Closing the path joins the last lower point back to the left centre, which makes the
            // outline one shape to fill.
            path.closeSubpath();
            p.fillPath(path, colour);
        }
        {
            QPainter p(&halves);
            p.setRenderHint(QPainter::Antialiasing);
            WaveformGraph::fillMirrored(p, points, colour);
        }
        // A difference of up to 2 levels allows for antialiased edges where the strips meet.
        EXPECT_LE(test::largestDifference(whole, halves), 2) << c.what;
    }
}

}  // namespace
}  // namespace hushnow

namespace hushnow {
namespace {

TEST(GraphPaintingRuns, DropsOnlyTheInnerPointsOfHorizontalRuns) {
    using P = std::vector<QPointF>;
    struct Case {
        P in;
        P out;
    };
    // Only the inner points of equal-y runs are dropped. In the fourth case (1,5) goes, but (2,5)
    // stays as the run's last point before y changes to 2, and (4,5),(5,5) stay as a run with no
    // inner point.
    for (const Case& c :
         {Case{{}, {}}, Case{{{0, 5}, {1, 5}}, {{0, 5}, {1, 5}}},
          Case{{{0, 5}, {1, 5}, {2, 5}, {3, 5}}, {{0, 5}, {3, 5}}},
          Case{{{0, 5}, {1, 5}, {2, 5}, {3, 2}, {4, 5}, {5, 5}}, {{0, 5}, {2, 5}, {3, 2}, {4, 5}, {5, 5}}},
          Case{{{0, 1}, {1, 2}, {2, 3}}, {{0, 1}, {1, 2}, {2, 3}}}})
        EXPECT_EQ(GraphPainting::withoutHorizontalRuns(c.in), c.out);
}

// The strips must add up to the one area: no seam where they meet, nothing
// left out at the ends, whichever side the base lies on.
TEST(GraphPaintingAreas, StripsCoverWhatTheWholeAreaCovers) {
    using P = std::vector<QPointF>;
    P jagged;
    // 151 points spaced 4.01 apart from x 3.3 reach about x 604.8, and the two sines keep y
    // roughly between 5 and 115 in the 120 px image.
    for (int i = 0; i <= 150; ++i)
        jagged.emplace_back(3.3 + i * 4.01, 60 + 45 * std::sin(i * 1.7) + 10 * std::sin(i * 0.13));
    struct Case {
        const char* what;
        P points;
        double baseY;
    };
    // The base lies below the points in some cases and above them in another. Other cases put
    // points at multiples of 32, keep every point between two of those places, or give a single
    // point.
    for (const Case& c : {Case{"jagged, base below", jagged, 120}, Case{"jagged, base above", jagged, 10},
                          Case{"points on the cuts", P{{0, 50}, {32, 10}, {64, 90}, {96, 30}, {128, 70}}, 110},
                          Case{"inside one strip", P{{40.5, 20}, {50.25, 80}, {60.75, 40}}, 100},
                          Case{"one point", P{{10, 10}}, 100}}) {
        auto paint = [&c](bool strips) {
            QImage image(640, 120, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor colour(52, 199, 89, 90);
            if (strips)
                GraphPainting::fillAreaUnder(p, c.points, c.baseY, colour);
            else
                p.fillPath(GraphPainting::areaUnder(c.points, c.baseY), colour);
            return image;
        };
        // At most one level of difference anywhere between the strips and the single filled area.
        EXPECT_LE(test::largestDifference(paint(false), paint(true)), 1) << c.what;
    }
}

// Segments with square caps must look like the joined line, and a
// translucent line, whose segments would blend twice where they meet, must be
// the joined line itself.
TEST(GraphPaintingSegments, LookLikeTheJoinedLineAndLeaveTranslucentLinesJoined) {
    std::vector<QPointF> spectrum;
    // 117 points 3 px apart span 348 of the image's 360 px.
    for (int i = 0; i <= 116; ++i)
        spectrum.emplace_back(i * 3.0, 70 + 40 * std::sin(i * 0.9) * std::sin(i * 0.07) + 8 * std::sin(i * 2.3));
    struct Case {
        const char* what;
        QColor colour;
        double width;
        // The translucent case allows a mean difference of 0, so `strokeSegments` must draw there
        // exactly what `strokePolyline` draws.
        double meanLevels;  // the largest mean difference over the picture
    };
    for (const Case& c : {Case{"opaque, 1.2 wide", QColor(48, 176, 199), 1.2, 0.5},
                          Case{"opaque, 1.5 wide", QColor(52, 199, 89), 1.5, 0.5},
                          Case{"translucent", QColor(52, 199, 89, 120), 1.5, 0}}) {
        auto paint = [&](bool segments) {
            QImage image(360, 140, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QPen pen(c.colour, c.width);
            if (segments)
                GraphPainting::strokeSegments(p, spectrum, pen);
            else
                GraphPainting::strokePolyline(p, spectrum, pen);
            return image;
        };
        EXPECT_LE(test::meanDifference(paint(false), paint(true)), c.meanLevels) << c.what;
    }
}

}  // namespace
}  // namespace hushnow
