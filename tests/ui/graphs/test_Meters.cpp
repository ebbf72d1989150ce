#include "app/ui/graphs/BandMetersRow.h"
#include "app/ui/graphs/GainReductionMeter.h"
#include "app/ui/graphs/MeterView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hushnow {
namespace {

TEST(MeterViewMapping, FractionsBarAndMarks) {
    struct Case {
        const char* what;
        double levelDb;
        double floorDb;
        double fraction;
    };
    for (const Case& c : {Case{"below the floor: no bar", -80, -60, 0}, Case{"at the floor", -60, -60, 0},
                          Case{"half way", -30, -60, 0.5}, Case{"above full scale: full bar", 6, -60, 1},
                          Case{"status bar's floor", -25, -100, 0.75}, Case{"no floor span", -10, 0, 0},
                          Case{"not a number", std::nan(""), -60, 0}})
        EXPECT_DOUBLE_EQ(MeterView::fraction(c.levelDb, c.floorDb), c.fraction) << c.what;

    EXPECT_DOUBLE_EQ(MeterView::barWidth(-30, -60, 300), 150);
    EXPECT_DOUBLE_EQ(MeterView::barWidth(-90, -60, 300), 0);
    // A 2-pixel mark is centred on its level, but never left of the edge.
    EXPECT_DOUBLE_EQ(MeterView::markX(-30, -60, 300), 149);
    EXPECT_DOUBLE_EQ(MeterView::markX(-70, -60, 300), 0);  // threshold below the floor: left edge
    EXPECT_DOUBLE_EQ(MeterView::markX(-59.9, -60, 300), 0);
    EXPECT_DOUBLE_EQ(MeterView::markX(3, -60, 300), 299);
}

TEST(GainReductionMeterMapping, FullScaleAndQuarter) {
    EXPECT_DOUBLE_EQ(GainReductionMeter::fraction(30, 24), 1);
    EXPECT_DOUBLE_EQ(GainReductionMeter::fraction(6, 24), 0.25);
    EXPECT_DOUBLE_EQ(GainReductionMeter::fraction(0, 24), 0);
    EXPECT_DOUBLE_EQ(GainReductionMeter::fraction(-3, 24), 0);
    EXPECT_DOUBLE_EQ(GainReductionMeter::fraction(6, 0), 0);
}

TEST(BandMetersRowMapping, FractionAndText) {
    EXPECT_DOUBLE_EQ(BandMetersRow::fraction(-40), 0.5);
    EXPECT_DOUBLE_EQ(BandMetersRow::fraction(-80), 0);
    EXPECT_DOUBLE_EQ(BandMetersRow::fraction(-100), 0);
    EXPECT_DOUBLE_EQ(BandMetersRow::fraction(0), 1);
    EXPECT_DOUBLE_EQ(BandMetersRow::fraction(5), 1);
    EXPECT_EQ(BandMetersRow::valueText(-119), "--");
    EXPECT_EQ(BandMetersRow::valueText(-118.6), "-119");
    EXPECT_EQ(BandMetersRow::valueText(-40.4), "-40");
}

TEST(BandMetersRowFrame, WithoutAFrameEveryValueIsSilent) {
    BandMetersRow row;
    SpectrumFrame frame(std::vector<float>(1024, -140.0f), 48000);
    frame.lowDb = -50;
    frame.voiceDb = -30;
    frame.highDb = -70;
    row.setFrame(frame);
    EXPECT_DOUBLE_EQ(row.voiceDb(), -30);
    row.setFrame(std::nullopt);
    EXPECT_DOUBLE_EQ(row.lowDb(), -120);
    EXPECT_DOUBLE_EQ(row.voiceDb(), -120);
    EXPECT_DOUBLE_EQ(row.highDb(), -120);
}

}  // namespace
}  // namespace hushnow

#include <QTest>

namespace hushnow {
namespace {

// On screen a new level glides there by itself and the glide stops when it
// arrives; a move of less than a pixel, or any move off screen, shows at once.
TEST(MeterGlide, GlidesOnScreenAndStopsWhenItArrives) {
    MeterView meter;
    meter.resize(300, 12);
    meter.setLevels(-30, -20, -28, -60);
    EXPECT_FALSE(meter.isGliding());
    EXPECT_DOUBLE_EQ(meter.shownFraction(), 0.5);

    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    meter.setLevels(-15, -20, -28, -60);
    EXPECT_TRUE(meter.isGliding());
    EXPECT_DOUBLE_EQ(meter.shownFraction(), 0.5);  // sets off from where it was
    meter.setLevels(-15, -20, -28, -60);           // the same level again does not set off anew
    EXPECT_TRUE(QTest::qWaitFor([&] { return !meter.isGliding(); }, 5000));
    EXPECT_DOUBLE_EQ(meter.shownFraction(), 0.75);

    meter.setLevels(-15.1, -20, -28, -60);  // half a pixel on 300
    EXPECT_FALSE(meter.isGliding());
    EXPECT_DOUBLE_EQ(meter.shownFraction(), 44.9 / 60);

    meter.hide();
    meter.setLevels(-45, -20, -28, -60);
    EXPECT_FALSE(meter.isGliding());
    EXPECT_DOUBLE_EQ(meter.shownFraction(), 0.25);
}

}  // namespace
}  // namespace hushnow
