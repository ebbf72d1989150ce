/*
 * Tests compressor transfer-curve drawing at three levels. TransferCurvePlot is the geometry: the
 * axis range chosen from threshold and knee, the plot rectangle for each form, the dB-to-pixel
 * mapping, the sampled curve and the live dot, all checked against worked numbers and
 * CompressorCurve::outputDb. TransferCurveView paints that geometry; its tests count coloured
 * pixels, check that moving the dot touches only dotRect(), and compare renders with a freshly
 * built view after each change. TransferCurveSheet adds explanation text, readouts and slider rows
 * bound to Settings and to an envelope callback.
 */
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/graphs/TransferCurvePlot.h"
#include "app/ui/sheets/TransferCurveSheet.h"
#include "app/ui/graphs/TransferCurveView.h"
#include "dsp/CompressorCurve.h"
#include "tests/ui/QtTestApplication.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hushnow {
namespace {

TEST(TransferCurvePlotAxes, StartAtAMultipleOf20AtLeast12dBBelowTheKnee) {
    struct Case {
        double thresholdDb;
        double kneeDb;
        double low;
        double step;
    };
    // The low end is threshold minus half the knee minus 12, rounded down to a multiple of 20 and
    // never above -60. So -28 and 6 give -43, hence -60; -48.1 and 0 give -60.1, hence -80; -100
    // and 24 give -124, hence -140. Grid steps are 10 for spans of 60 and 80 dB and 20 for spans
    // of 100 and 140 dB.
    for (const Case& c : {Case{-28, 6, -60, 10}, Case{-60, 12, -80, 10}, Case{-80, 6, -100, 20}, Case{0, 0, -60, 10},
                          Case{-48, 0, -60, 10}, Case{-48.1, 0, -80, 10}, Case{-100, 24, -140, 20}}) {
        const TransferCurvePlot plot(QSizeF(200, 200), false, c.thresholdDb, c.kneeDb);
        EXPECT_DOUBLE_EQ(plot.low(), c.low) << c.thresholdDb << " / " << c.kneeDb;
        EXPECT_DOUBLE_EQ(TransferCurvePlot::gridStep(plot.span()), c.step) << c.thresholdDb;
    }
}

TEST(TransferCurvePlotAxes, AStrayStoredThresholdKeepsTheAxesBounded) {
    // A huge negative threshold stops at lowestAxisDb, while NaN and minus infinity fall back to
    // -60.
    EXPECT_DOUBLE_EQ(TransferCurvePlot::axisLow(-1e9, 6), TransferCurvePlot::lowestAxisDb);
    EXPECT_DOUBLE_EQ(TransferCurvePlot::axisLow(std::nan(""), 6), -60);
    EXPECT_DOUBLE_EQ(TransferCurvePlot::axisLow(-std::numeric_limits<double>::infinity(), 6), -60);
    const TransferCurvePlot plot(QSizeF(200, 200), false, -1e9, 6);
    // However deep the axis goes, the curve stays at 401 points or fewer.
    EXPECT_LE(plot.curve(-1e9, 4, 6).size(), 401u);
}

TEST(TransferCurvePlotGeometry, PlotRectMappingAndGrid) {
    const TransferCurvePlot small(QSizeF(220, 150), false, -28, 6);
    // The plain form leaves 4 px on the left, top and bottom and 8 px on the right; the detailed
    // form leaves 34 px on the left and bottom; a tiny size still gives a 1 x 1 rectangle.
    EXPECT_EQ(small.rect(), QRectF(4, 4, 220 - 4 - 8, 150 - 4 - 4));
    const TransferCurvePlot large(QSizeF(420, 420), true, -28, 6);
    EXPECT_EQ(large.rect(), QRectF(34, 4, 420 - 34 - 8, 420 - 34 - 4));
    EXPECT_EQ(TransferCurvePlot::plotRect(QSizeF(5, 5), true), QRectF(34, 4, 1, 1));

    // -60 ... 0 on both axes.
    EXPECT_DOUBLE_EQ(large.x(-60), 34);
    // The detailed plot is 420 - 42 = 378 px wide and 420 - 38 = 382 px high over -60 to 0 dB, so
    // -30 dB is 189 px in from the left.
    EXPECT_DOUBLE_EQ(large.x(0), 34 + 378);
    EXPECT_DOUBLE_EQ(large.x(-30), 34 + 189);
    EXPECT_DOUBLE_EQ(large.y(-60), 4 + 382);
    EXPECT_DOUBLE_EQ(large.y(0), 4);
    EXPECT_DOUBLE_EQ(large.x(-90), large.x(-60));  // clamped
    EXPECT_DOUBLE_EQ(large.y(12), large.y(0));
    EXPECT_EQ(large.gridValues(), (std::vector<double>{-60, -50, -40, -30, -20, -10, 0}));
    const TransferCurvePlot wide(QSizeF(420, 420), true, -80, 6);
    // A threshold of -80 puts the low end at -100, a 100 dB span, so the grid steps by 20.
    EXPECT_EQ(wide.gridValues(), (std::vector<double>{-100, -80, -60, -40, -20, 0}));
}

TEST(TransferCurvePlotCurves, RatioOneLiesOnTheUnityLine) {
    const TransferCurvePlot plot(QSizeF(300, 300), false, -28, 6);
    // A ratio of 1 compresses nothing, so every sample's output equals its input.
    const auto points = plot.curve(-28, 1, 6);
    ASSERT_EQ(points.size(), 121u);  // -60 ... 0 in half-dB steps
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double v = -60 + 0.5 * static_cast<double>(i);
        EXPECT_DOUBLE_EQ(points[i].x(), plot.x(v));
        EXPECT_DOUBLE_EQ(points[i].y(), plot.y(v));
    }
}

TEST(TransferCurvePlotCurves, CompressionBendsBelowUnityAndMakeUpLiftsToTheTop) {
    const TransferCurvePlot plot(QSizeF(300, 300), false, -28, 6);
    const auto plain = plot.curve(-28, 4, 6);
    // This is the same curve with 40 dB of make-up.
    const auto lifted = plot.curve(-28, 4, 6, 40);
    // At 0 dB in: 0 - 21 dB of reduction.
    EXPECT_DOUBLE_EQ(plain.back().y(), plot.y(CompressorCurve::outputDb(0, -28, 4, 6)));
    // Above the knee the output is -28 + (0 + 28) / 4 = -21 dB, which lies below the unity point
    // at the top.
    EXPECT_GT(plain.back().y(), plot.y(0));
    // Above the top, make-up is drawn on the top edge.
    EXPECT_DOUBLE_EQ(lifted.back().y(), plot.rect().top());
}

TEST(TransferCurvePlotCurves, TheDotRidesTheCurveWithoutMakeUpAndVanishesInSilence) {
    const TransferCurvePlot plot(QSizeF(300, 300), false, -28, 6);
    // Silence at -120 dB gives no dot.
    EXPECT_FALSE(plot.liveDot(-120, -28, 4, 6));
    EXPECT_FALSE(plot.liveDot(-60, -28, 4, 6));  // at the low end: not above it
    const auto dot = plot.liveDot(-10, -28, 4, 6);
    ASSERT_TRUE(dot);
    EXPECT_DOUBLE_EQ(dot->x(), plot.x(-10));
    // The dot's height comes from outputDb without make-up, so it sits on the plain curve.
    EXPECT_DOUBLE_EQ(dot->y(), plot.y(CompressorCurve::outputDb(-10, -28, 4, 6)));
}

// What the view draws, told apart by colour: the orange make-up curve appears
// only above 0.05 dB, the dot only above the axes' low end.
TEST(TransferCurveViewDrawing, MakeUpCurveAndDotFollowTheirThresholds) {
    TransferCurveView view;
    view.resize(220, 150);
    // Counts pixels within 8 levels per channel of the target colour, so blended edge pixels still
    // count.
    auto countColour = [&view](QColor target) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view.render(&image);
        int hits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - target.red()) < 8 && std::abs(c.green() - target.green()) < 8 &&
                    std::abs(c.blue() - target.blue()) < 8)
                    ++hits;
            }
        return hits;
    };
    const QColor orange(255, 149, 0), green(52, 199, 89), red(255, 59, 48);
    TransferCurveView::Inputs in;
    // 0.05 dB of make-up is not above the 0.05 threshold, so no orange curve is drawn, and -120 dB
    // in gives no dot.
    in.currentInputDb = -120;
    in.makeupDb = 0.05;
    view.setInputs(in);
    EXPECT_EQ(countColour(orange), 0);
    EXPECT_EQ(countColour(green), 0);
    in.makeupDb = 6;
    in.currentInputDb = -40;
    view.setInputs(in);
    // With 6 dB of make-up and -40 dB in, both the orange curve and a green dot appear.
    EXPECT_GT(countColour(orange), 20);
    EXPECT_GT(countColour(green), 10);
    in.currentInputDb = -10;
    view.setInputs(in);
    // At -10 dB in, the dot is red.
    EXPECT_GT(countColour(red), 10);
}

QImage rendered(TransferCurveView& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image);
    return image;
}

// A move of the dot repaints only its old and new rectangles, over a kept
// picture of the curve: everything the dot changes must lie inside
// dotRect(), or a moving dot leaves trails; and a view whose settings,
// size or form changed must not show the kept picture of the old curve.
TEST(TransferCurveViewDrawing, TheDotStaysInsideItsRectangleAndTheCurveFollowsEveryChange) {
    // Both forms are tried, with levels at and beyond the plot's ends and just on either side of
    // -28 dB.
    for (const bool detailed : {false, true}) {
        for (const double inputDb : {-50.0, -28.0, -27.9, -3.0, 0.0, 5.0}) {
            TransferCurveView view;
            view.resize(detailed ? 420 : 220, detailed ? 420 : 150);
            TransferCurveView::Inputs in;
            in.detailed = detailed;
            in.makeupDb = 6;
            view.setInputs(in);
            // This render is taken before setCurrentInputDb moves the dot.
            const QImage without = rendered(view);
            view.setCurrentInputDb(inputDb);
            const QImage with = rendered(view);
            const QRect dot = view.dotRect();
            ASSERT_FALSE(dot.isEmpty()) << inputDb;
            int changed = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x)
                    if (with.pixel(x, y) != without.pixel(x, y)) {
                        ++changed;
                        // Every changed pixel must lie inside dotRect(), since only that rectangle
                        // is repainted when the dot moves.
                        EXPECT_TRUE(dot.contains(x, y)) << inputDb << " dB: (" << x << ", " << y << ")";
                    }
            // At least one pixel must change, so a dot that was never drawn cannot pass.
            EXPECT_GT(changed, 0) << inputDb;
        }
    }
    TransferCurveView view;
    view.resize(220, 150);
    TransferCurveView::Inputs in;
    in.currentInputDb = -20;
    view.setInputs(in);
    rendered(view);  // keeps the picture of the first curve
    struct Change {
        const char* what;
        void (*apply)(TransferCurveView::Inputs&);
    };
    // Each change builds on the ones before it, and afterwards the long-lived view must match a
    // fresh view given the same inputs.
    for (const Change& c : {Change{"threshold", [](TransferCurveView::Inputs& i) { i.thresholdDb = -40; }},
                            Change{"ratio", [](TransferCurveView::Inputs& i) { i.ratio = 12; }},
                            Change{"knee", [](TransferCurveView::Inputs& i) { i.kneeDb = 20; }},
                            Change{"make-up", [](TransferCurveView::Inputs& i) { i.makeupDb = 9; }},
                            Change{"form", [](TransferCurveView::Inputs& i) { i.detailed = true; }}}) {
        c.apply(in);
        view.setInputs(in);
        TransferCurveView fresh;
        fresh.resize(view.size());
        fresh.setInputs(in);
        EXPECT_EQ(rendered(view), rendered(fresh)) << c.what;
    }
    // A resize alone, with the inputs unchanged, must also drop the kept picture.
    view.resize(300, 200);
    TransferCurveView fresh;
    fresh.resize(300, 200);
    fresh.setInputs(in);
    EXPECT_EQ(rendered(view), rendered(fresh)) << "size";
    QPalette dark = view.palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    // A palette change must do the same.
    view.setPalette(dark);
    fresh.setPalette(dark);
    EXPECT_EQ(rendered(view), rendered(fresh)) << "palette";
}

TEST(TransferCurveSheetText, ExplanationShowsTheRatioTwiceAndTheKneeTruncated) {
    // Ratio 4 appears as 4.0 in both places, and a knee of 6.5 is cut to 6, not rounded.
    const QString text = TransferCurveSheet::explanation(4, 6.5);
    EXPECT_TRUE(text.contains("so at 4.0:1 every 4.0 dB of extra input buys one dB of extra output."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("rounds the corner over 6 dB instead of bending sharply.")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("Below the threshold the curve sits on the dashed unity line"));
}

TEST(TransferCurveSheetText, ReadoutsDashTheLevelsInSilenceButAlwaysShowTheReduction) {
    // At -119 dB in, both level readouts dash out, while the reduction still reads 0.0 dB.
    const auto silent = TransferCurveSheet::readouts(-119, -28, 4, 6);
    EXPECT_EQ(silent.roomIn, "--");
    EXPECT_EQ(silent.wouldComeOut, "--");
    EXPECT_EQ(silent.gainReduction, "0.0 dB");
    // At -8 dB in, with threshold -28 and ratio 4: -28 + 20 / 4 = -23 dB out, so 15 dB of
    // reduction.
    const auto loud = TransferCurveSheet::readouts(-8, -28, 4, 6);
    EXPECT_EQ(loud.roomIn, "-8.0 dB");
    EXPECT_EQ(loud.wouldComeOut, "-23.0 dB");
    EXPECT_EQ(loud.gainReduction, "15.0 dB");
}

TEST(TransferCurveSheetEditing, ControlsWriteTheSettingsAndFollowThem) {
    test::ScratchSettings scratch;
    Settings& settings = *scratch.settings;
    double envelope = -20;
    // The sheet reads the current input level through this callback, so a change to envelope shows
    // up after refresh().
    TransferCurveSheet sheet(settings, [&envelope] { return envelope; });
    // The rows start from the values stored in settings, here a threshold of -28.
    EXPECT_DOUBLE_EQ(sheet.thresholdRow()->value(), -28);
    EXPECT_EQ(sheet.shownReadouts().roomIn, "-20.0 dB");

    // Emitting valueEdited by hand stands for a user edit, which must write the setting and update
    // both the explanation and the curve.
    emit sheet.ratioRow()->valueEdited(8);  // as a slider move reports it
    EXPECT_DOUBLE_EQ(settings.ratio(), 8);
    EXPECT_TRUE(sheet.explanationText().contains("at 8.0:1"));
    EXPECT_DOUBLE_EQ(sheet.curve()->inputs().ratio, 8);

    // A change made directly to Settings flows back into the row and into the knee text, cut to
    // 12.
    settings.setKneeDb(12.9);
    EXPECT_DOUBLE_EQ(sheet.kneeRow()->value(), 12.9);
    EXPECT_TRUE(sheet.explanationText().contains("over 12 dB"));

    // A value typed into the row's field is out of range, and commit clamps 99 to the row's
    // maximum of 24.
    sheet.kneeRow()->field()->beginEditing();
    sheet.kneeRow()->field()->setText("99");
    sheet.kneeRow()->field()->commit();
    EXPECT_DOUBLE_EQ(settings.kneeDb(), 24);  // clamped to the control's range

    envelope = -130;
    // The readout dashes out, but the curve still receives the raw -130.
    sheet.refresh();
    EXPECT_EQ(sheet.shownReadouts().roomIn, "--");
    EXPECT_DOUBLE_EQ(sheet.curve()->inputs().currentInputDb, -130);
}

}  // namespace
}  // namespace hushnow
