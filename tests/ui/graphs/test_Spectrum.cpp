/*
 * Checks the spectrum graph's mapping helpers and its painting. Synthetic frames from frameWith go
 * through SpectrumMapping's static functions (log frequency axis, dB axis, loudest bin per pixel
 * column, band shading by detection mode, profile and filter curves), and the results are compared
 * with pixel values worked out by hand. The drawing tests paint SpectrumGraph into QImages. One
 * checks that the overlay follows the detection mode. The other changes one input at a time and
 * requires the long-lived graph to paint exactly what a newly built graph with the same inputs
 * paints.
 */
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/graphs/SpectrumMapping.h"
#include "dsp/DetectionBands.h"
#include "tests/ui/QtTestApplication.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace hushnow {
namespace {

using M = SpectrumMapping;

// 1024 bins at 48 kHz: 23.4375 Hz per bin, every bin at -140 except the given ones.
SpectrumFrame frameWith(std::initializer_list<std::pair<int, float>> bins) {
    SpectrumFrame frame(std::vector<float>(1024, -140.0f), 48000);
    for (auto [k, v] : bins) frame.magnitudesDb[static_cast<std::size_t>(k)] = v;
    return frame;
}

TEST(SpectrumAxes, ThreeDecadesAcrossAndMinus96To0Up) {
    // x maps 20 Hz to 20 kHz logarithmically, three decades across the width: at 600 px each
    // decade is 200 px, so 200 Hz lands at 200 and 2 kHz at 400, while 5 Hz and 40 kHz clamp to
    // the edges.
    EXPECT_DOUBLE_EQ(M::x(20, 600), 0);
    EXPECT_DOUBLE_EQ(M::x(20000, 600), 600);
    EXPECT_NEAR(M::x(200, 600), 200, 1e-9);
    EXPECT_NEAR(M::x(2000, 600), 400, 1e-9);
    EXPECT_DOUBLE_EQ(M::x(5, 600), 0);
    EXPECT_DOUBLE_EQ(M::x(40000, 600), 600);
    // frequencyAt inverts x: the middle pixel, 300, is half way up three decades, 20 * 10^1.5 = 20
    // * sqrt(1000), about 632 Hz.
    EXPECT_NEAR(M::frequencyAt(300, 600), 20 * std::sqrt(1000.0), 1e-9);

    // y is linear from 0 dB at the top to -96 dB at the bottom and clamps beyond both, so -48 dB
    // on a 250 px plot is 125.
    EXPECT_DOUBLE_EQ(M::y(0, 250), 0);
    EXPECT_DOUBLE_EQ(M::y(6, 250), 0);
    EXPECT_DOUBLE_EQ(M::y(-96, 250), 250);
    EXPECT_DOUBLE_EQ(M::y(-140, 250), 250);  // raised to the floor: drawn at the bottom
    EXPECT_DOUBLE_EQ(M::y(-48, 250), 125);
}

TEST(SpectrumLabels, WholeHertzThenThousandsOnTheirDecadeLines) {
    EXPECT_EQ(M::labelText(100), "100");
    EXPECT_EQ(M::labelText(1000), "1k");
    EXPECT_EQ(M::labelText(10000), "10k");
    // Every decade label sits exactly on its decade line.
    for (double hz : M::decades) EXPECT_NEAR(M::labelX(hz, 600), M::x(hz, 600), 1e-9) << hz;
}

TEST(SpectrumColumns, TheLoudestBinOfEachColumn) {
    // At 23.4375 Hz per bin, the set bins lie at 0, 23.4, 46.9 and 70.3 Hz, and bin 1023 at about
    // 23977 Hz.
    const SpectrumFrame frame = frameWith({{0, -3}, {1, -50}, {2, -20}, {3, -70}, {1023, -10}});
    // Bin 0 (DC and Nyquist packed together) is never read.
    EXPECT_DOUBLE_EQ(M::columnMaximum(frame, 0, 10), -50);
    // 23.5 to 80 Hz covers bins 1 to 3 (23.5 / 23.4375 is about 1.003 and 80 / 23.4375 about
    // 3.41); the loudest of them is bin 2 at -20.
    EXPECT_DOUBLE_EQ(M::columnMaximum(frame, 23.5, 80), -20);
    // A column narrower than a bin reads the bin it starts in.
    EXPECT_DOUBLE_EQ(M::columnMaximum(frame, 48, 49), -20);
    // 70.4 / 23.4375 is about 3.004, so this column, under a hertz wide, starts in bin 3 and reads
    // -70.
    EXPECT_DOUBLE_EQ(M::columnMaximum(frame, 70.4, 71), -70);
    // Past the last bin the range is cut off there; beyond it nothing lies.
    EXPECT_DOUBLE_EQ(M::columnMaximum(frame, 23000, 30000), -10);
    // 30 kHz is past 1024 * 23.4375 = 24 kHz, so no bin is in range and the -140 background comes
    // back.
    EXPECT_DOUBLE_EQ(M::columnMaximum(frame, 30000, 40000), -140);

    // With no bins at all, columnMaximum falls back to -140 and spectrumPoints returns no points
    // rather than a flat line.
    SpectrumFrame empty({}, 48000);
    EXPECT_DOUBLE_EQ(M::columnMaximum(empty, 100, 200), -140);
    EXPECT_TRUE(M::spectrumPoints(empty, 600, 250, 3).empty());
}

TEST(SpectrumColumns, OnePointPerColumnAtItsLeftEdge) {
    // Bin 43 is 43 * 23.4375, about 1008 Hz.
    const SpectrumFrame frame = frameWith({{43, -12}});  // about 1 kHz
    const auto points = M::spectrumPoints(frame, 600, 250, 3);
    // 600 px in 3 px columns gives 200 points, each at its column's left edge, so the second one
    // sits at x = 3.
    ASSERT_EQ(points.size(), 200u);
    EXPECT_DOUBLE_EQ(points[1].x(), 3);
    EXPECT_DOUBLE_EQ(points.front().y(), 250);  // -140 raised to -96
    double top = 250;
    for (const QPointF& p : points) top = std::min(top, p.y());
    // The highest point, the one with the smallest y, is the level of the -12 dB bin.
    EXPECT_DOUBLE_EQ(top, M::y(-12, 250));
    // 87 points, one per column, across 348 px means columnWidth(true) gives 4 px columns.
    EXPECT_EQ(M::spectrumPoints(frame, 348, 56, M::columnWidth(true)).size(), 87u);
}

TEST(SpectrumShading, WhatTheDetectorHearsByMode) {
    std::vector<float> weights(32, 0.0f);
    weights[12] = 1.0f;
    weights[20] = 0.5f;
    weights[25] = 0.01f;  // at the cut-off: not shaded

    // Trained mode shades detection bands by their weight: bands 12 and 20 are shaded, and band 25
    // at 0.01 is not.
    const auto trained = M::bandShading(DetectionFilterMode::trained, weights, 300, 3500, 600);
    ASSERT_EQ(trained.size(), 2u);
    EXPECT_DOUBLE_EQ(trained[0].left, M::x(DetectionBands::edges()[12], 600));
    EXPECT_DOUBLE_EQ(trained[0].right, M::x(DetectionBands::edges()[13], 600));
    // Opacity is weight * 0.26 + 0.06, so weight 1 gives 0.32 and weight 0.5 gives 0.19.
    EXPECT_DOUBLE_EQ(trained[0].opacity, 0.32);
    EXPECT_DOUBLE_EQ(trained[1].opacity, 0.5 * 0.26 + 0.06);
    // Trained mode without weights has nothing to shade.
    EXPECT_TRUE(M::bandShading(DetectionFilterMode::trained, std::nullopt, 300, 3500, 600).empty());

    // Voice mode shades one fixed band from 300 to 3500 Hz at 0.12 and ignores the 50 and 60 Hz
    // corners passed in.
    const auto voice = M::bandShading(DetectionFilterMode::voice, std::nullopt, 50, 60, 600);
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_DOUBLE_EQ(voice[0].left, M::x(300, 600));
    EXPECT_DOUBLE_EQ(voice[0].right, M::x(3500, 600));
    EXPECT_DOUBLE_EQ(voice[0].opacity, 0.12);

    // Custom mode shades the passed corners as a single band and ignores the weights; off mode
    // shades nothing.
    const auto custom = M::bandShading(DetectionFilterMode::custom, weights, 100, 8000, 600);
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_DOUBLE_EQ(custom[0].left, M::x(100, 600));
    EXPECT_DOUBLE_EQ(custom[0].right, M::x(8000, 600));
    EXPECT_TRUE(M::bandShading(DetectionFilterMode::off, weights, 100, 8000, 600).empty());

    // A band narrower than a pixel is still a pixel wide.
    const auto narrow = M::bandShading(DetectionFilterMode::trained, weights, 300, 3500, 20);
    // On a 20 px plot one band covers only a fraction of a pixel, yet it comes back at least one
    // pixel wide.
    EXPECT_GE(narrow[0].right - narrow[0].left, 1);
}

TEST(SpectrumOverlays, ProfileWeightsAndFilterResponse) {
    std::vector<float> weights(32, 0.0f);
    weights[0] = 1.0f;
    // There is one profile point per band, at the band's centre; weight 1 is drawn at -6 dB and
    // weight 0 at -90 dB, which is y = 90 on a 96 px plot.
    const auto profile = M::profileCurve(weights, 600, 96);
    ASSERT_EQ(profile.size(), 32u);
    EXPECT_DOUBLE_EQ(profile[0].x(), M::x(DetectionBands::centers()[0], 600));
    EXPECT_DOUBLE_EQ(profile[0].y(), M::y(-6, 96));  // weight 1
    EXPECT_DOUBLE_EQ(profile[1].y(), 90);            // weight 0 at -90

    const auto flat = M::filterCurve([](double) { return 0.0; }, 600, 96);
    ASSERT_EQ(flat.size(), 101u);  // every 6 pixels, both ends
    // A flat 0 dB response is drawn 12 dB down, at y(-12).
    EXPECT_DOUBLE_EQ(flat.front().y(), M::y(-12, 96));
    EXPECT_DOUBLE_EQ(flat[1].x(), 6);
    // An empty std::function gives no curve.
    EXPECT_TRUE(M::filterCurve({}, 600, 96).empty());
}

TEST(SpectrumDrawing, TheOverlayFollowsTheMode) {
    test::ScratchSettings scratch;
    Settings& settings = *scratch.settings;
    SpectrumGraph graph(settings);
    // The response is flat, so only the mode decides what the overlay shows.
    graph.setFilterResponse([](double) { return 0.0; });
    auto draw = [&graph] {
        QImage image(300, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        graph.paint(p, QSizeF(300, 80));
        return image;
    };
    settings.setDetectionFilterMode(DetectionFilterMode::off);
    const QImage off = draw();
    settings.setDetectionFilterMode(DetectionFilterMode::trained);
    EXPECT_EQ(draw(), off);  // no profiles: nothing to shade or draw
    graph.setCombinedWeights(std::vector<float>(32, 0.5f));
    // Once weights arrive, trained mode draws bands over the same picture.
    EXPECT_NE(draw(), off);
    settings.setDetectionFilterMode(DetectionFilterMode::voice);
    // Voice mode also draws over the picture that off mode gave.
    EXPECT_NE(draw(), off);
}

// The card, shading and decade lines under the spectrum and the profile or
// filter curve over it are kept from frame to frame: after every change they
// depend on, the graph must paint what a new graph paints.
TEST(SpectrumDrawing, TheKeptLayersFollowSettingsWeightsResponseSizeAndPalette) {
    test::ScratchSettings scratch;
    Settings& settings = *scratch.settings;
    auto draw = [](const SpectrumGraph& graph, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        graph.paint(p, QSizeF(size));
        return image;
    };
    // A response that follows the high-pass corner, as the monitor's filter does.
    SpectrumGraph::FilterResponse response = [&settings](double hz) {
        // The response reads the setting on every call, so a high-pass change alters the curve
        // without any new setFilterResponse; the graph has to notice this on its own.
        return hz < settings.sidechainHighpassHz() ? -24.0 : 0.0;
    };
    SpectrumGraph kept(settings);
    kept.setFrame(frameWith({{10, -30}, {100, -50}}));
    kept.setFilterResponse(response);
    QSize size(300, 80);
    settings.setDetectionFilterMode(DetectionFilterMode::custom);
    // A first paint fills the kept layers before any change is made.
    draw(kept, size);
    std::vector<float> weights(32, 0.2f);
    std::optional<std::vector<float>> given;  // what `kept` was last given
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on each other in order, and after each one the kept graph is compared with
    // a fresh graph built from the current state.
    for (const Change& c :
         {Change{"high-pass", [&] { settings.setSidechainHighpassHz(400); }},
          Change{"low-pass", [&] { settings.setSidechainLowpassHz(2000); }},
          Change{"response",
                 [&] {
                     response = [](double hz) { return hz > 5000 ? -30.0 : -6.0; };
                     kept.setFilterResponse(response);
                 }},
          Change{"voice", [&] { settings.setDetectionFilterMode(DetectionFilterMode::voice); }},
          Change{"high-pass again", [&] { settings.setSidechainHighpassHz(250); }},
          Change{"mode", [&] { settings.setDetectionFilterMode(DetectionFilterMode::trained); }},
          Change{"weights",
                 [&] {
                     given = weights;
                     kept.setCombinedWeights(given);
                 }},
          Change{"other weights",
                 [&] {
                     // The held vector is edited in place and passed again: it keeps the same
                     // length and only band 5's weight differs from last time.
                     given->at(5) = 0.9f;
                     kept.setCombinedWeights(given);
                 }},
          Change{"size", [&] { size = QSize(260, 56); }}, Change{"palette", [&] {
                                                                     QPalette dark = kept.palette();
                                                                     dark.setColor(QPalette::WindowText, Qt::white);
                                                                     kept.setPalette(dark);
                                                                 }}}) {
        c.apply();
        SpectrumGraph fresh(settings);
        // The fresh graph copies the palette and every input, so any difference in the pictures
        // can only come from stale kept layers.
        fresh.setPalette(kept.palette());
        fresh.setFrame(frameWith({{10, -30}, {100, -50}}));
        fresh.setCombinedWeights(given);
        fresh.setFilterResponse(response);
        EXPECT_EQ(draw(kept, size), draw(fresh, size)) << c.what;
    }
}

}  // namespace
}  // namespace hushnow
