/*
 * Tests the sidechain and envelope sheets. The SidechainCorners helpers map frequency to a
 * log-scaled x position, hold each cut to its bounds, and turn a slope into filter sections. The
 * widget tests build sheets over a fresh Settings file and check that drags, typed values and
 * pickers write those bounded values back. BallisticsPreview is checked for rerunning its
 * simulation only on new inputs and for redrawing when inputs or the palette change. The envelope
 * sheet is also checked for its verdict text and layout.
 */
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/controls/EditableValue.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/sheets/BallisticsPreview.h"
#include "app/ui/sheets/CornerPosts.h"
#include "app/ui/sheets/EnvelopeSheet.h"
#include "app/ui/sheets/SidechainCorners.h"
#include "app/ui/sheets/TransferCurveSheet.h"
#include "tests/support/TemporaryXdgHome.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace hushnow {
namespace {

// The axis is logarithmic from 20 Hz to 20 kHz. Their geometric mean, sqrt(20 × 20000) ≈ 632.456,
// lands at 300, the middle of a 600-pixel axis.
TEST(SidechainCorners, PositionAndFrequencyAreInverse) {
    EXPECT_DOUBLE_EQ(SidechainCorners::position(20, 600, 20, 20000), 0);
    EXPECT_DOUBLE_EQ(SidechainCorners::position(20000, 600, 20, 20000), 600);
    EXPECT_NEAR(SidechainCorners::position(632.456, 600, 20, 20000), 300, 1e-3);
    EXPECT_NEAR(SidechainCorners::frequencyAt(SidechainCorners::position(3500, 600, 20, 20000), 600, 20, 20000), 3500,
                1e-6);
    // Off the axis: held to its ends.
    EXPECT_DOUBLE_EQ(SidechainCorners::frequencyAt(-50, 600, 20, 20000), 20);
    EXPECT_DOUBLE_EQ(SidechainCorners::frequencyAt(900, 600, 20, 20000), 20000);
    // An axis not laid out yet has no width: no division by it.
    EXPECT_EQ(SidechainCorners::position(1000, 0, 20, 20000), 0);
    EXPECT_EQ(SidechainCorners::frequencyAt(10, 0, 20, 20000), 20);
}

// The low cut is held to at most the high cut / 1.2 and at most 2000 Hz, then to at least 20 Hz.
// The high cut is held to at least the low cut × 1.2 and at least 500 Hz, then to at most 18000
// Hz.
TEST(SidechainCorners, MovedCornersKeepTheirBounds) {
    struct Case {
        const char* name;
        double moved;
        double other;
        bool low;
        double stored;
    };
    // For example, a high cut moved to 300 against a low cut of 300 first becomes 360. The 500 Hz
    // floor then lifts it to 500.
    const Case cases[] = {
        {"low cut to the far left", 5, 3500, true, 20},
        {"low cut inside the band", 300, 3500, true, 300},
        {"low cut onto the high cut", 1500, 1500, true, 1500 / 1.2},
        {"low cut past the high cut", 9000, 1500, true, 1500 / 1.2},
        {"low cut past the detector's highest", 2500, 18000, true, 2000},
        {"low cut past a wide high cut", 15000, 18000, true, 2000},
        {"high cut to the far right", 20000, 300, false, 18000},
        {"high cut onto the low cut", 1000, 1000, false, 1200},
        {"high cut below the low cut", 100, 1000, false, 1200},
        {"high cut under the detector's lowest", 24, 20, false, 500},
        {"high cut just over the low cut", 300, 300, false, 500},
        // Stored crossed by hand: the detector's range is applied last.
        {"low cut against a high cut under 24 Hz", 100, 20, true, 20},
        {"high cut against a low cut over 15 kHz", 1000, 16000, false, 18000},
    };
    for (const Case& c : cases) {
        const double got =
            c.low ? SidechainCorners::lowCut(c.moved, c.other) : SidechainCorners::highCut(c.moved, c.other);
        EXPECT_DOUBLE_EQ(got, c.stored) << c.name;
    }
}

// Slope divided by 12 dB per section, held to 1 to 4: 6 dB still gives one section and 96 dB gives
// four.
TEST(SidechainCorners, OneSectionPerTwelveDecibels) {
    EXPECT_EQ(SidechainCorners::sectionsPerSide(12), 1);
    EXPECT_EQ(SidechainCorners::sectionsPerSide(24), 2);
    EXPECT_EQ(SidechainCorners::sectionsPerSide(36), 3);
    EXPECT_EQ(SidechainCorners::sectionsPerSide(48), 4);
    EXPECT_EQ(SidechainCorners::sectionsPerSide(6), 1);
    EXPECT_EQ(SidechainCorners::sectionsPerSide(96), 4);
}

// Each test gets its own settings file in a temporary XDG home. The settings are destroyed before
// the home's own TearDown runs.
class SheetTest : public TemporaryXdgHome {
public:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
    }
    void TearDown() override {
        settings.reset();
        TemporaryXdgHome::TearDown();
    }
    std::unique_ptr<Settings> settings;
};

TEST_F(SheetTest, DraggingAPostStoresItsBoundedCorner) {
    CornerPosts posts(*settings, 20, 20000);
    // At 720 pixels wide, x positions map onto 20 Hz to 20 kHz on the same log scale as the helper
    // tests.
    posts.resize(720, 320);
    settings->setSidechainHighpassHz(300);
    settings->setSidechainLowpassHz(3500);
    posts.dragTo(CornerPosts::Post::lowCut, -40);
    EXPECT_EQ(settings->sidechainHighpassHz(), 20);
    // With the high cut at 3500, 3500 / 1.2 ≈ 2917 exceeds the 2000 Hz cap, so 2000 is stored.
    // Once the high cut is 1500, the limit is 1250.
    posts.dragTo(CornerPosts::Post::lowCut, posts.postX(CornerPosts::Post::highCut) + 5);
    EXPECT_DOUBLE_EQ(settings->sidechainHighpassHz(), 2000) << "the detector's highest low cut";
    settings->setSidechainLowpassHz(1500);
    posts.dragTo(CornerPosts::Post::lowCut, posts.postX(CornerPosts::Post::highCut) + 5);
    EXPECT_DOUBLE_EQ(settings->sidechainHighpassHz(), 1500 / 1.2);
    posts.dragTo(CornerPosts::Post::highCut, 0);
    // Dragging the high cut to the far left gives 1.2 × 1250 = 1500. With the low cut back at 300,
    // the 500 Hz floor wins instead.
    EXPECT_DOUBLE_EQ(settings->sidechainLowpassHz(), 1500) << "1.2 times the low cut";
    settings->setSidechainHighpassHz(300);
    posts.dragTo(CornerPosts::Post::highCut, 0);
    EXPECT_DOUBLE_EQ(settings->sidechainLowpassHz(), 500) << "the detector's lowest high cut";
    posts.dragTo(CornerPosts::Post::highCut, 720);
    EXPECT_EQ(settings->sidechainLowpassHz(), 18000);

    // A real drag: a press on the high-cut post and a move of more than 10 pixels.
    settings->setSidechainHighpassHz(300);
    settings->setSidechainLowpassHz(3500);
    const QPoint start(static_cast<int>(posts.postX(CornerPosts::Post::highCut)), 160);
    QTest::mousePress(&posts, Qt::LeftButton, Qt::NoModifier, start);
    // A 4-pixel move with the button held stays under the drag distance, so nothing is stored.
    QMouseEvent small(QEvent::MouseMove, QPointF(start + QPoint(4, 0)), QPointF(start + QPoint(4, 0)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&posts, &small);
    EXPECT_EQ(settings->sidechainLowpassHz(), 3500) << "under the drag distance";
    const QPoint end(static_cast<int>(SidechainCorners::position(8000, 720, 20, 20000)), 160);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&posts, &move);
    QTest::mouseRelease(&posts, Qt::LeftButton, Qt::NoModifier, end);
    // The target x is truncated to a whole pixel, so the stored cut is only near 8000. The low cut
    // is untouched.
    EXPECT_NEAR(settings->sidechainLowpassHz(), 8000, 80);
    EXPECT_EQ(settings->sidechainHighpassHz(), 300);
}

TEST_F(SheetTest, ThePreviewRunsItsSimulationOnlyWhenAnInputChanges) {
    BallisticsPreview preview;
    preview.resize(330, 200);
    preview.setInputs(BallisticsPreview::inputsFrom(*settings), "The sign");
    // The first setInputs runs the simulation once. The same inputs again, and five paints, run it
    // no more.
    EXPECT_EQ(preview.runs(), 1);
    preview.setInputs(BallisticsPreview::inputsFrom(*settings), "The sign");
    QImage image(330, 200, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 0; frame < 5; ++frame) {
        QPainter p(&image);
        preview.paint(p, image.size());
    }
    EXPECT_EQ(preview.runs(), 1);
    // Another noun changes the sentence, not the simulation.
    preview.setInputs(BallisticsPreview::inputsFrom(*settings), "The trigger");
    EXPECT_EQ(preview.runs(), 1);
    EXPECT_TRUE(preview.summary().startsWith("The trigger"));
    settings->setAttackMs(settings->attackMs() + 1);
    preview.setInputs(BallisticsPreview::inputsFrom(*settings), "The trigger");
    EXPECT_EQ(preview.runs(), 2);
}

// The preview keeps its drawing between paints; what it shows must still
// follow a new input and a new palette.
TEST_F(SheetTest, ThePreviewsKeptDrawingFollowsItsInputsAndPalette) {
    BallisticsPreview preview;
    preview.resize(330, 200);
    preview.setInputs(BallisticsPreview::inputsFrom(*settings), "The sign");
    // Two grabs with nothing changed must match. A new threshold, and then a new palette, must
    // each give a different picture.
    const QImage first = preview.grab().toImage();
    EXPECT_EQ(preview.grab().toImage(), first) << "the same picture while nothing changed";

    settings->setThresholdDb(-40);
    preview.setInputs(BallisticsPreview::inputsFrom(*settings), "The sign");
    const QImage moved = preview.grab().toImage();
    EXPECT_NE(moved, first) << "the threshold line moved";

    QPalette dark = preview.palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Window, Qt::black);
    preview.setPalette(dark);
    EXPECT_NE(preview.grab().toImage(), moved) << "drawn again in the new palette";
}

TEST_F(SheetTest, EnvelopeSheetEditsTheSettingsAndShowsTheVerdict) {
    // In peak mode the RMS window row is hidden; choosing index 1 (rms) shows it.
    settings->setMode(DetectorMode::peak);
    EnvelopeSheet sheet(*settings);
    EXPECT_FALSE(sheet.row(EnvelopeSheet::Row::rmsWindow)->isVisibleTo(&sheet));
    settings->setThresholdDb(-10);
    // A threshold of -10 is louder than the test signal, and -60 is quieter than the room's floor.
    // Each gets its own verdict.
    EXPECT_EQ(sheet.verdictText(), "The sign would never trigger: your threshold is set louder than this test.");
    settings->setThresholdDb(-60);
    EXPECT_EQ(sheet.verdictText(), "The sign would never switch off: your threshold is quieter than an empty room.");

    // Emitted as if the user had edited the row, so the release setting takes the new value.
    emit sheet.row(EnvelopeSheet::Row::release)->valueEdited(1200);
    EXPECT_EQ(settings->releaseMs(), 1200);
    sheet.modePicker()->setCurrentIndex(-1);
    emit sheet.modePicker()->activated(1);
    EXPECT_EQ(settings->mode(), DetectorMode::rms);
    EXPECT_TRUE(sheet.row(EnvelopeSheet::Row::rmsWindow)->isVisibleTo(&sheet));
}

// The verdict wraps onto a second line in peak mode with the fastest times;
// it must sit under the preview (and the sign's bar along its bottom), in
// every mode, however the window was sized.
// The sheets' rows take their ranges from the settings table and hold a
// typed value to them, as the popover's and Home's rows do.
TEST_F(SheetTest, SheetRowsSpanTheirSettingsRangesAndHoldTypedValuesToThem) {
    EnvelopeSheet envelope(*settings);
    // The level callback is fixed at -120, so the curve sheet has an input level without any
    // audio.
    TransferCurveSheet curve(*settings, [] { return -120.0; });
    struct Case {
        LabelledSlider* row;
        const ValueSetting<double>& setting;
        const char* below;
        const char* above;
    };
    const Case cases[] = {
        {envelope.row(EnvelopeSheet::Row::attack), SettingsTable::attackMs, "0", "900"},
        {envelope.row(EnvelopeSheet::Row::release), SettingsTable::releaseMs, "10", "5000"},
        {envelope.row(EnvelopeSheet::Row::rmsWindow), SettingsTable::rmsWindowMs, "1", "2k"},
        {envelope.row(EnvelopeSheet::Row::showAfter), SettingsTable::holdOnMs, "-5", "9000"},
        {envelope.row(EnvelopeSheet::Row::hideAfter), SettingsTable::holdOffMs, "-1", "20000 ms"},
        {curve.thresholdRow(), SettingsTable::thresholdDb, "-140 dBFS", "6"},
        {curve.ratioRow(), SettingsTable::ratio, "0.5:1", "40:1"},
        {curve.kneeRow(), SettingsTable::kneeDb, "-3", "48 dB"},
    };
    for (const Case& c : cases) {
        const std::string key(c.setting.key);
        EXPECT_DOUBLE_EQ(c.row->slider()->lower(), c.setting.bounds->lower) << key;
        EXPECT_DOUBLE_EQ(c.row->slider()->upper(), c.setting.bounds->upper) << key;
        for (const auto& [typed, stored] :
             {std::pair{c.below, c.setting.bounds->lower}, std::pair{c.above, c.setting.bounds->upper}}) {
            EditableValue* field = c.row->field();
            ASSERT_TRUE(field) << key;
            field->beginEditing();
            field->setText(QString::fromUtf8(typed));
            field->commit();
            // Reads the setting through the table's getter pointer. Typing below the range must
            // store the lower bound, and above it the upper.
            EXPECT_DOUBLE_EQ((settings.get()->*c.setting.get)(), stored) << key << " typed " << typed;
        }
        // And it shows what is set anywhere else.
        const double middle = (c.setting.bounds->lower + c.setting.bounds->upper) / 2;
        (settings.get()->*c.setting.set)(middle);
        EXPECT_DOUBLE_EQ(c.row->value(), middle) << key;
    }
}

TEST_F(SheetTest, EnvelopeSheetsVerdictSitsUnderThePreview) {
    for (const DetectorMode mode : {DetectorMode::peak, DetectorMode::rms}) {
        settings->setMode(mode);
        // The fastest times in each mode, the case in which the verdict wraps onto a second line.
        settings->setAttackMs(1);
        settings->setReleaseMs(50);
        settings->setHoldOnMs(0);
        settings->setHoldOffMs(0);
        EnvelopeSheet sheet(*settings);
        // show lays the sheet out without opening a window. processEvents lets the layout settle
        // before the geometry is read.
        sheet.setAttribute(Qt::WA_DontShowOnScreen);
        sheet.show();
        sheet.adjustSize();
        QApplication::processEvents();
        const QWidget* verdict = sheet.findChild<QWidget*>(QStringLiteral("verdict"));
        ASSERT_NE(verdict, nullptr);
        // The verdict's top must be at or below the preview's bottom, and the preview must keep
        // its fixed height.
        EXPECT_GE(verdict->geometry().top(), sheet.preview()->geometry().bottom()) << rawValue(mode);
        EXPECT_EQ(sheet.preview()->height(), EnvelopeSheet::previewHeight) << rawValue(mode);
        // If the verdict needs more height at its width than it was given, its text is cut off.
        EXPECT_LE(verdict->heightForWidth(verdict->width()), verdict->height()) << rawValue(mode) << ": cut off";
    }
}

}  // namespace
}  // namespace hushnow
