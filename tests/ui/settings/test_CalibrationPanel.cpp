// The calibration panel: its states, the offset it stores and what it is
// taken against, and the way back.

#include "app/audio/LevelReadout.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/settings/CalibrationPanel.h"
#include "app/ui/settings/InputSection.h"
#include "app/ui/settings/SignalMeter.h"
#include "tests/ui/settings/SettingsViewFixture.h"

#include <QLineEdit>

#include <optional>

namespace hushnow {
namespace {

// Opens on the Settings tab with the instant detector, so each hear(db) reads back as db, and
// builds and shows the view before any test runs; the panel pointer belongs to the view and stays
// valid until TearDown resets it.
class CalibrationPanelTest : public SettingsViewTest {
public:
    void SetUp() override {
        SettingsViewTest::SetUp();
        navigation.setSelectedTab(MainTab::settings);
        useInstantPeakDetector();
        build();
        show();
        panel = view->inputSection()->calibration();
    }

    // Sets the text without any key events; the tests below show that this alone updates the
    // Calibrate button and the refusal line.
    void type(const QString& text) { panel->referenceField()->setText(text); }

    // What the panel's live clock does a tenth of a second later.
    void hearAndRedraw(double db) {
        // Hearing comes first so that refresh reads the snapshot that pump has just published.
        hear(db);
        panel->refresh();
    }

    CalibrationPanel* panel = nullptr;
};

// The cases run in order on one panel, so each one starts or stops the monitor itself rather than
// relying on the state the previous case left behind.
TEST_F(CalibrationPanelTest, EachStateShowsItsWarningAndOnlyReadyCanCalibrate) {
    using State = CalibrationPanel::State;
    struct Case {
        const char* name;
        bool listening;
        double levelDb;
        State state;
        QString warning;
    };
    // The ready band lies strictly between -70 and -3 dBFS: -70.5 is too quiet, -69.5 is ready,
    // -3.5 is ready and -2.5 clips.
    const Case cases[] = {
        {"not listening", false, -40, State::notListening, "Not listening. Turn HushNow on first."},
        {"silent", true, -120, State::tooQuiet,
         "Too quiet to calibrate against. Get the room going, or raise the input volume or the preamp gain."},
        {"quiet", true, -70.5, State::tooQuiet,
         "Too quiet to calibrate against. Get the room going, or raise the input volume or the preamp gain."},
        {"just above the quiet edge", true, -69.5, State::ready, ""},
        {"talking", true, -40, State::ready, ""},
        {"just below clipping", true, -3.5, State::ready, ""},
        {"clipping", true, -2.5, State::clipping,
         "Close to clipping. Lower the input volume or the preamp gain before calibrating."},
    };
    for (const Case& c : cases) {
        if (c.listening)
            monitor->start();
        else
            monitor->stop();
        // The not-listening row is never heard; its -40 level goes unused and its state comes only
        // from the stopped monitor.
        if (c.listening) hear(c.levelDb);
        panel->refresh();
        EXPECT_EQ(panel->state(), c.state) << c.name;
        EXPECT_EQ(panel->warningLabel()->text(), c.warning) << c.name;
        EXPECT_EQ(panel->warningLabel()->isVisibleTo(panel), !c.warning.isEmpty()) << c.name;
        EXPECT_EQ(panel->calibrateButton()->isEnabled(), c.state == State::ready) << c.name;
        // No uncalibrated state shows the calibrated block or the reference table; the steps stay
        // visible in every one of them.
        EXPECT_TRUE(panel->steps()->isVisibleTo(panel)) << c.name;
        EXPECT_FALSE(panel->calibrated()->isVisibleTo(panel)) << c.name;
        EXPECT_FALSE(panel->referenceGroup()->isVisibleTo(panel)) << c.name;
    }
    // Both edges are outside, whatever a test signal's rounding does.
    EXPECT_EQ(CalibrationPanel::state(MonitorStatus::running(), -70, false), State::tooQuiet);
    // Exactly -3 dBFS counts as clipping.
    EXPECT_EQ(CalibrationPanel::state(MonitorStatus::running(), -3, false), State::clipping);
    // The calibrated flag decides the state even when the monitor is stopped and the level is one
    // that would otherwise be ready.
    EXPECT_EQ(CalibrationPanel::state(MonitorStatus::stopped(), -40, true), State::calibrated);
}

TEST_F(CalibrationPanelTest, TheFieldMustHoldAUsableLevelAndSaysWhyANumberIsRefused) {
    monitor->start();
    hearAndRedraw(-40);
    struct Case {
        QString text;
        bool enabled;
        QString refusal;
    };
    // Text that is not a whole number disables the button without a word, as " 70", "70 dB" and
    // "nan" do; a number outside 20 to 140 disables it and shows this line.
    const QString outOfRange = "A reference reading lies between 20 and 140 dB SPL.";
    for (const Case& c : {Case{"70", true, ""}, Case{" 70", false, ""}, Case{"70 dB", false, ""}, Case{"7e1", true, ""},
                          Case{"1e400", false, outOfRange}, Case{"nan", false, ""}, Case{"10", false, outOfRange}}) {
        type(c.text);
        EXPECT_EQ(panel->calibrateButton()->isEnabled(), c.enabled) << c.text.toStdString();
        EXPECT_EQ(panel->refusalLabel()->text(), c.refusal) << c.text.toStdString();
        EXPECT_EQ(panel->refusalLabel()->isVisibleTo(panel), !c.refusal.isEmpty()) << c.text.toStdString();
        // A refused text stores nothing, even when the press gets through.
        panel->calibrateNow();
        // calibrateNow is called directly, past the disabled button, so this checks that the press
        // re-reads the text itself: only the enabled cases store anything.
        EXPECT_EQ(settings->isCalibrated(), c.enabled) << c.text.toStdString();
        // Both values are reset so that each case starts uncalibrated with a zero offset.
        settings->setIsCalibrated(false);
        settings->setSplOffsetDb(0);
    }
}

// Before calibrating, the room reading is relative to the threshold: -40 - (-28) gives "-12.0 dB
// under".
TEST_F(CalibrationPanelTest, CalibratingStoresTheOffsetAndTheReadoutsTurnToDbSpl) {
    monitor->start();
    hearAndRedraw(-40);
    settings->setThresholdDb(-28);
    EXPECT_EQ(LevelReadout::room(-40, *settings).text(LevelReadout::Form::withUnit), "-12.0 dB under");
    // The field starts out holding 70, so a click without typing calibrates against 70 dB SPL.
    EXPECT_EQ(panel->referenceField()->text(), "70");

    // A real click goes through the button's signal, unlike the direct calibrateNow calls in the
    // other tests.
    QTest::mouseClick(panel->calibrateButton(), Qt::LeftButton);
    EXPECT_TRUE(settings->isCalibrated());
    EXPECT_NEAR(settings->splOffsetDb(), 110, 1e-4);  // the test signal is a float
    // Worked through: offset 70 - (-40) = 110, so a -40 dBFS level reads as 70 dB SPL, and the
    // room reading turns absolute too instead of staying relative to the threshold.
    EXPECT_EQ(LevelReadout::level(-40, *settings).text(LevelReadout::Form::withUnit), "70 dB SPL");
    EXPECT_EQ(LevelReadout::room(-40, *settings).text(LevelReadout::Form::withUnit), "70 dB SPL");

    // The calibrated state replaces the steps, and the reference table appears.
    EXPECT_FALSE(panel->steps()->isVisibleTo(panel));
    EXPECT_TRUE(panel->calibrated()->isVisibleTo(panel));
    EXPECT_TRUE(panel->referenceGroup()->isVisibleTo(panel));
    EXPECT_EQ(panel->offsetLine()->text(),
              "An offset of +110.0 dB is being added to every reading. HushNow is "
              "showing the room as 70 dB SPL right now.");
    // The offset line follows the live level: -30 + 110 gives 80 dB SPL.
    hearAndRedraw(-30);
    EXPECT_TRUE(panel->offsetLine()->text().endsWith("showing the room as 80 dB SPL right now."));
}

// Behind a 4 to 8 kHz band the filtered envelope falls below -70, which would count as too quiet,
// while the raw level stays at -40. The state and the offset therefore both come from the raw
// level: 70 - (-40) = 110.
TEST_F(CalibrationPanelTest, TheOffsetIsTakenAgainstTheUnfilteredLevel) {
    // Behind a band far from the input the detector hears almost nothing;
    // the room is still at -40 before the filter.
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    settings->setSidechainHighpassHz(4000);
    settings->setSidechainLowpassHz(8000);
    monitor->start();
    // Twenty buffers give the filtered envelope time to fall while the raw one holds at -40.
    for (int i = 0; i < 20; ++i) hear(-40);
    ASSERT_LT(monitor->snapshot().envelopeDb, -70);
    ASSERT_NEAR(monitor->snapshot().rawEnvelopeDb, -40, 0.1);
    panel->refresh();
    EXPECT_EQ(panel->state(), CalibrationPanel::State::ready);
    panel->calibrateNow();
    EXPECT_NEAR(settings->splOffsetDb(), 110, 0.1);
}

// No refresh is called between the setting changes and the checks, so the note follows the
// weighting setting on its own.
TEST_F(CalibrationPanelTest, ThePanelSaysWhichWeightingTheLevelIsMeasuredWith) {
    monitor->start();
    hearAndRedraw(-40);
    settings->setWeighting(LevelWeighting::aWeighted);
    EXPECT_TRUE(panel->weightingNote()->text().startsWith("Measured A-weighted"));
    settings->setWeighting(LevelWeighting::flat);
    EXPECT_TRUE(panel->weightingNote()->text().startsWith("Measured unweighted (flat)"));
}

// The button is still enabled from the last redraw when the level drops to -110; the press
// re-reads the live level, finds it too quiet and stores nothing.
TEST_F(CalibrationPanelTest, APressAfterTheLevelCollapsedDoesNothing) {
    monitor->start();
    hearAndRedraw(-40);
    panel->refresh();
    ASSERT_TRUE(panel->calibrateButton()->isEnabled());
    hear(-110);  // between the last redraw and the press
    panel->calibrateNow();
    EXPECT_FALSE(settings->isCalibrated());
    EXPECT_DOUBLE_EQ(settings->splOffsetDb(), 0);
}

// Clearing drops the flag, zeroes the offset and puts the steps back, and the room reading returns
// to the same relative "-12.0 dB under" it showed before calibrating.
TEST_F(CalibrationPanelTest, ClearingGoesBackToTheSteps) {
    monitor->start();
    hearAndRedraw(-40);
    panel->calibrateNow();
    ASSERT_TRUE(settings->isCalibrated());
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(settings->isCalibrated());
    EXPECT_DOUBLE_EQ(settings->splOffsetDb(), 0);
    EXPECT_TRUE(panel->steps()->isVisibleTo(panel));
    EXPECT_FALSE(panel->calibrated()->isVisibleTo(panel));
    EXPECT_FALSE(panel->referenceGroup()->isVisibleTo(panel));
    EXPECT_EQ(LevelReadout::room(-40, *settings).text(LevelReadout::Form::withUnit), "-12.0 dB under");
}

// Both live blocks tick fast only while the Settings tab is selected and the window is not
// minimised; at any other time the calibration block runs at LiveRefresh::idlePeriod.
TEST_F(CalibrationPanelTest, TheLiveBlocksRefreshQuicklyOnlyWhileTheTabIsSelected) {
    const InputSection* input = view->inputSection();
    EXPECT_TRUE(input->calibrationRefresh()->isFast());
    EXPECT_TRUE(input->meterRefresh()->isFast());
    navigation.setSelectedTab(MainTab::home);
    EXPECT_FALSE(input->calibrationRefresh()->isFast());
    EXPECT_FALSE(input->meterRefresh()->isFast());
    EXPECT_EQ(input->calibrationRefresh()->period(), LiveRefresh::idlePeriod);
    navigation.setSelectedTab(MainTab::settings);
    EXPECT_TRUE(input->calibrationRefresh()->isFast());
    // A minimised window is as good as hidden, all day if need be.
    view->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(input->calibrationRefresh()->isFast());
    EXPECT_FALSE(input->meterRefresh()->isFast());
    // Restoring the window brings both blocks back to the fast period without any change of tab.
    view->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(input->calibrationRefresh()->isFast());
    EXPECT_TRUE(input->meterRefresh()->isFast());
}

// The input's signal check: paused, silent and live, with the unfiltered
// level and its held peak.
TEST_F(CalibrationPanelTest, TheSignalMeterSaysWhetherSoundArrives) {
    // The cases run in order, and nothing has been heard before "listening to nothing", so that
    // case has no level to show and reads "--".
    SignalMeter* meter = view->inputSection()->signalMeter();
    struct Case {
        const char* name;
        bool listening;
        std::optional<double> heardDb;
        const char* symbol;
        ThemeColor role;
        QString status;
        QString level;
        QString peak;
    };
    const Case cases[] = {
        {"paused", false, std::nullopt, "pause.circle", ThemeColor::secondary,
         "Not listening. Turn HushNow on to see input.", "--", "peak --"},
        {"listening to nothing", true, std::nullopt, "exclamationmark.triangle", ThemeColor::orange,
         "No signal on this input. Check the channel, the input volume, the gain, and phantom power.", "--", "peak --"},
        {"listening to a tone", true, -20, "checkmark.circle", ThemeColor::green, "Signal present", "-20.0 dBFS",
         "peak -20.0"},
    };
    for (const Case& c : cases) {
        if (c.listening)
            monitor->start();
        else
            monitor->stop();
        // A case without a level starts the monitor but feeds it no buffer.
        if (c.heardDb) hear(*c.heardDb);
        meter->refresh();
        EXPECT_EQ(meter->statusSymbol()->symbolName(), c.symbol) << c.name;
        EXPECT_EQ(meter->statusSymbol()->colorRole(), c.role) << c.name;
        EXPECT_EQ(meter->statusText()->colorRole(), c.role) << c.name;
        EXPECT_EQ(meter->statusText()->text(), c.status) << c.name;
        EXPECT_EQ(meter->levelText()->text(), c.level) << c.name;
        EXPECT_EQ(meter->peakText()->text(), c.peak) << c.name;
    }
    // Starting and stopping redraw it at once, without its clock.
    monitor->stop();
    // meter->refresh is not called here, so the pause symbol comes from the stop itself.
    EXPECT_EQ(meter->statusSymbol()->symbolName(), "pause.circle");
}

}  // namespace
}  // namespace hushnow

namespace hushnow {
namespace {

TEST_F(CalibrationPanelTest, AChangedInputVolumeAfterCalibratingIsShownUntilItIsPutBack) {
    // Lists one source at the given volume and makes it the default input.
    const auto listMicAt = [this](double volume) {
        serverLists({WatchedAudioDevice{{1, "usb.mic", "USB Mic", 1, 0}, std::nullopt, volume}}, "usb.mic");
    };
    listMicAt(0.8);
    monitor->start();
    hearAndRedraw(-40);
    // Calibration is taken while the microphone is listed at 0.8.
    panel->calibrateNow();
    ASSERT_TRUE(settings->isCalibrated());
    EXPECT_FALSE(panel->uncertainLabel()->isVisibleTo(panel));

    // A video-call program turns the microphone down.
    listMicAt(0.5);
    // The label shows the watchdog's own reason, in orange, while the stored offset and the
    // calibrated flag stay as they were.
    EXPECT_TRUE(panel->uncertainLabel()->isVisibleTo(panel));
    EXPECT_EQ(panel->uncertainLabel()->text(), watchdog->reason());
    EXPECT_FALSE(panel->uncertainLabel()->text().isEmpty());
    EXPECT_EQ(panel->uncertainLabel()->colorRole(), ThemeColor::orange);
    EXPECT_NEAR(settings->splOffsetDb(), 110, 1e-4);  // the offset is kept
    EXPECT_TRUE(settings->isCalibrated());

    // Listing the microphone at 0.8 again, the volume it had when calibrating, hides the label.
    listMicAt(0.8);
    EXPECT_FALSE(panel->uncertainLabel()->isVisibleTo(panel));
}

}  // namespace
}  // namespace hushnow
