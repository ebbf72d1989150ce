// What one redraw of the sign shows, from the settings and a snapshot.

#include "app/overlay/OverlayContent.h"
#include "app/platform/PlatformTexts.h"
#include "tests/overlay/OverlayTestApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace hushnow {
namespace {

// The room's level is the detector's unless a band filter set them apart.
LevelSnapshot snapshot(double envelopeDb, double gainReductionDb, std::optional<double> rawEnvelopeDb = {}) {
    LevelSnapshot s;
    s.envelopeDb = envelopeDb;
    // Without a third argument the room's level equals the detector's, so only the band-filter
    // test below sees the figure and the comparison come from different values.
    s.rawEnvelopeDb = rawEnvelopeDb.value_or(envelopeDb);
    s.gainReductionDb = gainReductionDb;
    return s;
}

// Compares the four channels as fractions from 0 to 1; a tolerance of 1e-3 is finer than one 8-bit
// level (1/255, about 0.0039), so the expected figures must match closely.
void expectColor(const QColor& c, double r, double g, double b, double a) {
    EXPECT_NEAR(c.redF(), r, 1e-3);
    EXPECT_NEAR(c.greenF(), g, 1e-3);
    EXPECT_NEAR(c.blueF(), b, 1e-3);
    EXPECT_NEAR(c.alphaF(), a, 1e-3);
}

// Each test gets its own scratch settings, so a setter called in one test never reaches the next;
// settings is a reference into scratch and is declared after it, so scratch is already built when
// the reference is bound.
class OverlayContentTest : public ::testing::Test {
protected:
    test::ScratchSettings scratch;
    Settings& settings = *scratch.settings;
};

TEST_F(OverlayContentTest, BackdropReddensWithTheReductionUpTo18Db) {
    // Full opacity makes every expected alpha 1, so only the tint decides the colour.
    settings.setOverlayOpacity(1);
    struct Case {
        double reductionDb;
        double red, green, blue;
    };
    // The colour goes linearly from the untinted backdrop at 0 dB to full red at 18 dB: at 9 dB
    // red is 0.05 + (0.62 - 0.05) / 2 = 0.335, green 0.045 and blue 0.065. Negative reductions and
    // NaN give the untinted end, and 30 dB stays at the 18 dB colour.
    const Case cases[] = {
        {-3, 0.05, 0.05, 0.07}, {0, 0.05, 0.05, 0.07},  {9, 0.335, 0.045, 0.065},
        {18, 0.62, 0.04, 0.06}, {30, 0.62, 0.04, 0.06}, {std::nan(""), 0.05, 0.05, 0.07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reductionDb);
        // The envelope stays at -10 dB in every case, so only the reduction moves the tint.
        const OverlayContent content = OverlayContent::make(settings, snapshot(-10, c.reductionDb));
        expectColor(OverlayContent::backdropColor(content.tint, content.backdropOpacity), c.red, c.green, c.blue, 1);
    }
}

// The backdrop's tint moves in steps too small to see, and a tint wavering
// within a step of what is shown keeps it (no full repaint for it); the ends
// are reached exactly.
TEST(BackdropTint, MovesInStepsAndKeepsTheShownStepThroughSmallWavers) {
    // The tint is held to whole multiples of this step; the cases below are written in steps so
    // they do not depend on the step count.
    constexpr double step = 1.0 / OverlayContent::tintSteps;
    struct Case {
        double tint, shown, expected;
    };
    // A shown value of -1 means nothing is shown yet. Around a shown step the tint holds from 0.6
    // of a step below to at least 0.4 above and moves on at 0.8 above; a far jump lands on the
    // nearest step at once; 0 and 1 are reached exactly from one step away; NaN goes to 0 and 1.7
    // is clamped to 1.
    const Case cases[] = {
        {0.3, -1, std::round(0.3 / step) * step},        // nothing shown yet: the nearest step
        {10 * step + 0.4 * step, 10 * step, 10 * step},  // a waver up
        {10 * step - 0.6 * step, 10 * step, 10 * step},  // a waver down
        {10 * step + 0.8 * step, 10 * step, 11 * step},  // most of a step: the next
        {0.5, 10 * step, 24 * step},                     // far away: the nearest step at once
        {0, step, 0},
        {1, 1 - step, 1},
        {std::nan(""), 3 * step, 0},
        {1.7, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tint << " showing " << c.shown);
        // Expected values are products of step and whole numbers in floating point, so the
        // comparison allows only rounding.
        EXPECT_NEAR(OverlayContent::steppedTint(c.tint, c.shown), c.expected, 1e-12);
    }
    // A step is at most three levels of red out of 255.
    const QColor a = OverlayContent::backdropColor(10 * step, 1), b = OverlayContent::backdropColor(11 * step, 1);
    // Two neighbouring steps at full opacity, compared in 8-bit red.
    EXPECT_LE(std::abs(a.red() - b.red()), 3);
}

// With the backdrop fully transparent the hand still has opacity 0.875 from the 9 dB reduction, so
// the overlay opacity setting reaches only the backdrop.
TEST_F(OverlayContentTest, OpacityAppliesToTheBackdropOnly) {
    settings.setOverlayOpacity(0);
    const OverlayContent content = OverlayContent::make(settings, snapshot(-10, 9));
    EXPECT_EQ(OverlayContent::backdropColor(content.tint, content.backdropOpacity).alphaF(), 0);
    EXPECT_DOUBLE_EQ(content.handOpacity, 0.875);
    settings.setOverlayOpacity(0.82);
    // Here the tolerance allows one 8-bit level of rounding between the 0.82 setting and the
    // colour's alpha.
    EXPECT_NEAR(
        OverlayContent::backdropColor(0, OverlayContent::make(settings, snapshot(-10, 0)).backdropOpacity).alphaF(),
        0.82, 1.0 / 255);
}

// With reacting switched off, 18 dB of reduction still leaves the tint at 0 and gives no readout,
// while the 0 dB envelope gives a level of 1 and a fully opaque hand.
TEST_F(OverlayContentTest, WithoutReactingToTheLevelNoTintAndNoReadoutButTheHandStillBrightens) {
    settings.setOverlayReactsToLevel(false);
    const OverlayContent content = OverlayContent::make(settings, snapshot(0, 18));
    EXPECT_EQ(content.tint, 0);
    EXPECT_FALSE(content.readout.has_value());
    EXPECT_DOUBLE_EQ(content.level, 1);
    EXPECT_DOUBLE_EQ(content.handOpacity, 1);
}

// Threshold -28 and ratio 4:1. In the first case -20.76 is 7.24 dB over, shown as 7.2, and the
// reduction 5.43 as 5.4. Below or at the threshold the distance over is 0.0, but the caption still
// shows the snapshot's own reduction (1.5 in the last case) rather than one worked out from the
// envelope.
TEST_F(OverlayContentTest, ReadoutSaysHowFarOverAndWhatACompressorWouldDo) {
    settings.setThresholdDb(-28);
    settings.setRatio(4);
    struct Case {
        double envelopeDb, reductionDb;
        const char* over;
        const char* caption;
    };
    const Case cases[] = {
        {-20.76, 5.43, "7.2 dB over the threshold", "a compressor at 4.0:1 would pull it down 5.4 dB"},
        {-35, 0, "0.0 dB over the threshold", "a compressor at 4.0:1 would pull it down 0.0 dB"},
        {-28, 1.5, "0.0 dB over the threshold", "a compressor at 4.0:1 would pull it down 1.5 dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        const OverlayContent content = OverlayContent::make(settings, snapshot(c.envelopeDb, c.reductionDb));
        ASSERT_TRUE(content.readout.has_value());
        EXPECT_EQ(content.readout->overText, QString::fromUtf8(c.over));
        EXPECT_EQ(content.readout->caption, QString::fromUtf8(c.caption));
    }
}

TEST_F(OverlayContentTest, LevelColourChangesAboveTheThresholdAndSixDbOver) {
    struct Case {
        double over;
        ThemeColor color;
    };
    // The bands meet with the boundary on the lower side: exactly at the threshold is still green
    // and exactly 6 dB over is still orange.
    const Case cases[] = {{-10, ThemeColor::green}, {0, ThemeColor::green},  {0.01, ThemeColor::orange},
                          {6, ThemeColor::orange},  {6.01, ThemeColor::red}, {20, ThemeColor::red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        EXPECT_EQ(OverlayContent::levelColor(-28 + c.over, -28), c.color);
    }
}

TEST_F(OverlayContentTest, LevelBlockShowsTheLevelTheDetectorAndTheThreshold) {
    settings.setThresholdDb(-28);
    // The default detector is RMS, -21.44 is shown with one decimal as -21.4, and the bar's floor
    // is -60 dB.
    OverlayContent content = OverlayContent::make(settings, snapshot(-21.44, 0));
    ASSERT_TRUE(content.levelBlock.has_value());
    EXPECT_EQ(content.levelBlock->levelText, QStringLiteral("-21.4 dBFS"));
    EXPECT_EQ(content.levelBlock->detailText, QStringLiteral("RMS  ·  threshold -28.0 dBFS"));
    EXPECT_EQ(content.levelBlock->bar.floorDb, -60);

    // Once calibrated with a 94 dB offset, levels are shown in whole dB SPL: -40 + 94 = 54 and the
    // threshold -28 + 94 = 66.
    settings.setMode(DetectorMode::peak);
    settings.setIsCalibrated(true);
    settings.setSplOffsetDb(94);
    content = OverlayContent::make(settings, snapshot(-40, 0));
    EXPECT_EQ(content.levelBlock->levelText, QStringLiteral("54 dB SPL"));
    EXPECT_EQ(content.levelBlock->detailText, QStringLiteral("Peak  ·  threshold 66 dB SPL"));
    // At -120 dB the figure is shown as two dashes instead of a number.
    content = OverlayContent::make(settings, snapshot(-120, 0));
    EXPECT_EQ(content.levelBlock->levelText, QStringLiteral("--"));
}

// Behind a band filter or the trained profiles the figure is still the
// room's level, as everywhere else; its colour, symbol and bar, the distance
// over and the threshold are the detector's, which is what is compared.
TEST_F(OverlayContentTest, TheFigureIsTheRoomsLevelAndTheComparisonTheDetectors) {
    // With the voice filter on, the figure is the raw -22.2 dB plus the 100 dB offset, 77.8, shown
    // as 78; the threshold reads 72; the bar and the distance over use the detector's -25.5, which
    // is 2.5 dB above -28 and so earns one upward triangle.
    settings.setThresholdDb(-28);
    settings.setDetectionFilterMode(DetectionFilterMode::voice);
    settings.setIsCalibrated(true);
    settings.setSplOffsetDb(100);
    const OverlayContent content = OverlayContent::make(settings, snapshot(-25.5, 4, -22.2));
    ASSERT_TRUE(content.levelBlock.has_value());
    EXPECT_EQ(content.levelBlock->levelText, QStringLiteral("78 dB SPL"));
    EXPECT_EQ(content.levelBlock->detailText, QStringLiteral("RMS  ·  threshold 72 dB SPL"));
    EXPECT_EQ(content.levelBlock->shownLevelText(), QStringLiteral("\u25B2 78 dB SPL"));
    EXPECT_EQ(content.levelBlock->bar.level, -25.5);
    ASSERT_TRUE(content.readout.has_value());
    EXPECT_EQ(content.readout->overText, QStringLiteral("2.5 dB over the threshold"));
}

// The figure's colour band is written beside it as a symbol, so it reads
// without the colour; the high-contrast look has neither tint nor dimming.
TEST_F(OverlayContentTest, TheLevelsFigureCarriesItsBandAsASymbol) {
    settings.setThresholdDb(-28);
    struct Case {
        double envelopeDb;
        const char* shown;
    };
    // At or below the threshold (-40, -28) one downward triangle; 3 dB over one upward triangle;
    // 18 dB over two, matching the green, orange and red bands.
    const Case cases[] = {{-40, "\u25BC -40.0 dBFS"},
                          {-28, "\u25BC -28.0 dBFS"},
                          {-25, "\u25B2 -25.0 dBFS"},
                          {-10, "\u25B2\u25B2 -10.0 dBFS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envelopeDb);
        const OverlayContent content = OverlayContent::make(settings, snapshot(c.envelopeDb, 0));
        ASSERT_TRUE(content.levelBlock.has_value());
        EXPECT_EQ(content.levelBlock->shownLevelText(), QString::fromUtf8(c.shown));
    }
}

TEST_F(OverlayContentTest, TheHighContrastLookHasNoTintNoDimmingAndAFullBrightHand) {
    settings.setOverlayHighContrast(true);
    // The 0.3 opacity is set to show that high contrast overrides it with a fully opaque backdrop.
    settings.setOverlayOpacity(0.3);
    const OverlayContent content = OverlayContent::make(settings, snapshot(-10, 9));
    EXPECT_TRUE(content.highContrast);
    EXPECT_EQ(content.tint, 0);
    EXPECT_EQ(content.backdropOpacity, 1);
    EXPECT_EQ(content.handOpacity, 1);
    // The readout still says how far over the room is.
    ASSERT_TRUE(content.readout.has_value());
    // -10 dB is 18 dB above the threshold in force here, and the readout reports that even though
    // the tint is off.
    EXPECT_EQ(content.readout->overText, QStringLiteral("18.0 dB over the threshold"));
}

TEST_F(OverlayContentTest, DismissHintNamesThisDesktopsShortcut) {
    // The hint is a pair: the shortcut as printed keys, then the same keys spelled out as words.
    const OverlayContent content = OverlayContent::make(settings, snapshot(-10, 0));
    ASSERT_TRUE(content.hint.has_value());
    EXPECT_EQ(content.hint->first, QStringLiteral("Press Ctrl+Alt+Shift+Super+Q to turn HushNow off"));
    EXPECT_EQ(content.hint->second, QStringLiteral("that is Control Alt Shift Super Q, held together"));
}

TEST_F(OverlayContentTest, PartsSwitchedOffAreAbsent) {
    // All three optional parts are off, so each optional member comes back empty while the message
    // text still passes through unchanged.
    settings.setShowLevelOnOverlay(false);
    settings.setShowDismissHintOnOverlay(false);
    settings.setOverlayReactsToLevel(false);
    settings.setOverlayMessage(QStringLiteral("Quiet, please"));
    const OverlayContent content = OverlayContent::make(settings, snapshot(-10, 3));
    EXPECT_FALSE(content.levelBlock.has_value());
    EXPECT_FALSE(content.hint.has_value());
    EXPECT_FALSE(content.readout.has_value());
    EXPECT_EQ(content.message, QStringLiteral("Quiet, please"));
}

TEST(OverlayBar, FractionsOfTheBarFromTheFloorToZeroDb) {
    struct Case {
        double db;
        double fraction;
    };
    // A fraction is the level's share of the span from the floor to 0 dB: with a floor of -60, -30
    // gives 30 / 60 = 0.5 and -15 gives 45 / 60 = 0.75; values below the floor give 0, above 0 dB
    // give 1, and NaN gives 0.
    const Case cases[] = {{-30, 0.5}, {-15, 0.75}, {-60, 0}, {-90, 0}, {0, 1}, {6, 1}, {std::nan(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        const OverlayBar bar{c.db, c.db, -60};
        EXPECT_DOUBLE_EQ(bar.levelFraction(), c.fraction);
        EXPECT_DOUBLE_EQ(bar.thresholdFraction(), c.fraction);
    }
}

TEST(OverlayBar, ThresholdMarkerIsCentredOnTheThreshold) {
    // The marker is 3 wide and its left edge is the threshold's position minus half its width:
    // 0.75 * 560 - 1.5 = 418.5.
    EXPECT_DOUBLE_EQ((OverlayBar{-30, -15, -60}.markerLeft(560)), 0.75 * 560 - 1.5);
    // Below the floor the marker's centre sits on the left edge.
    EXPECT_DOUBLE_EQ((OverlayBar{-30, -70, -60}.markerLeft(560)), -1.5);
    // A threshold above 0 dB is held at the right end, so the marker's centre sits on the bar's
    // right edge.
    EXPECT_DOUBLE_EQ((OverlayBar{-30, 3, -60}.markerLeft(560)), 560 - 1.5);
}

// With the floor at 0 dB the span is zero; the fraction is then 0 below the floor and 1 at it,
// instead of the result of dividing by zero.
TEST(OverlayBar, AFloorAtZeroLeavesNoSpanButNoNonsense) {
    EXPECT_EQ((OverlayBar{-1, 0, 0}.levelFraction()), 0);
    EXPECT_EQ((OverlayBar{0, 0, 0}.levelFraction()), 1);
}

}  // namespace
}  // namespace hushnow
