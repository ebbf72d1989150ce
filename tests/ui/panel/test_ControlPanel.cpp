#include "app/audio/LevelReadout.h"
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/PlatformTexts.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/panel/BallisticsBlock.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/ContinuousSlider.h"
#include "app/ui/panel/ControlPanelView.h"
#include "app/ui/panel/DetectionCircuitBlock.h"
#include "app/ui/panel/DetectorBlock.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/panel/LevelReadoutBlock.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/panel/ListeningHeader.h"
#include "app/schedule/ListeningPause.h"
#include "app/ui/controls/PauseButton.h"
#include "app/ui/controls/QuietLine.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/graphs/GainReductionMeter.h"
#include "app/ui/graphs/LevelScopeGraph.h"
#include "app/ui/graphs/MeterView.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/panel/MiniScope.h"
#include "app/ui/controls/RollingText.h"
#include "app/ui/style/Theme.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/controls/SymbolLabel.h"
#include "app/ui/controls/TextLabel.h"
#include "app/ui/panel/ThresholdBlock.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/panel/TrainedProfileChips.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/BandSplitRoom.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/StubCaptureEngine.h"

#include <QAction>
#include <QAnimationDriver>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;

// A control panel over a monitor on stand-ins: a microphone that starts or
// refuses, a scriptable permission, a manual clock, and settings and profiles
// in a temporary folder (which also takes the diagnostics log).
class ControlPanelTest : public TemporaryXdgHome {
public:
    // Runs before every test, after TemporaryXdgHome has made the folder that filePath points
    // into.
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        build();
    }

    void TearDown() override {
        teardown();
        TemporaryXdgHome::TearDown();
    }

    // The order is fixed: the monitor is constructed over *settings and the panel over both, so
    // settings must exist first.
    void build() {
        settings = std::make_unique<Settings>(filePath("settings.json"));
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, devices, clock, filePath("profiles"));
        // Each action only increments its counter in calls; the lambdas capture this, so the panel
        // must not outlive the fixture.
        ControlPanelView::Actions actions{[this] { ++calls.openSettings; }, [this] { ++calls.openScope; },
                                          [this] { ++calls.testOverlay; }, [this] { ++calls.quit; }};
        panel = std::make_unique<ControlPanelView>(*settings, *monitor, navigation, actions);
    }

    // Reverse of build: the panel goes first, then the monitor, then the settings both were built
    // over.
    void teardown() {
        panel.reset();
        monitor.reset();
        settings.reset();
    }

    // A new panel and monitor over fresh settings and profiles.
    void rebuild() {
        // Teardown comes before the files are removed, so nothing still open writes them back.
        teardown();
        // Removing the saved settings and profiles means the next Settings and AudioMonitor start
        // from defaults, not from what the previous case left.
        QFile::remove(filePath("settings.json"));
        QDir(filePath("profiles")).removeRecursively();
        // Clearing the shared engine state drops any startError an earlier case set.
        engine = {};
        // Undoes a case that denied the microphone.
        permission.setAuthorizationStatus(MicrophoneAuthorization::authorized);
        build();
    }

    // A detector that shows a constant input as its own level at once (no
    // weighting or band filter, which would take the constant away).
    void useInstantPeakDetector() {
        settings->setWeighting(LevelWeighting::flat);
        settings->setDetectionFilterMode(DetectionFilterMode::off);
        settings->setMode(DetectorMode::peak);
        // At 48 kHz a 0.01 ms attack or release is under half a sample, so the envelope settles
        // well within one 512-sample buffer.
        settings->setAttackMs(0.01);
        settings->setReleaseMs(0.01);
    }

    // One buffer of a constant input at `db`, then one publishing tick.
    void hear(double db) {
        // Amplitude is 10^(db/20): -6 dB gives about 0.501, -20 dB gives 0.1; every one of the 512
        // samples holds it.
        std::vector<float> samples(512, static_cast<float>(std::pow(10.0, db / 20)));
        float* channels[] = {samples.data()};
        // Settings changed so far reach the detector, as once the event loop has run.
        monitor->flushDetectorSetup();
        // One channel of 512 frames at 48 kHz.
        monitor->process(AudioBufferView{channels, 1, 512, 48000});
        // The manual clock only moves here, so successive hear calls are 1/30 s apart for anything
        // pump times.
        clock.advance(1.0 / 30);
        monitor->pump();
    }

    void showPanel() {
        panel->show();
        // An ASSERT inside this helper only leaves the helper on failure; the calling test carries
        // on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // A null point means the centre, so QPoint(0, 0) can't be used to click the top-left corner.
    static void click(QWidget* w, QPoint at = {}) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    }
    // Clicks the middle of one segment, so segment indexes map to picker values as the tests below
    // assert.
    static void clickSegment(SegmentedPicker* picker, int index) {
        click(picker, picker->segmentRect(index).center().toPoint());
    }

    // Builds an in-memory profile with a fresh random id; it reaches the monitor only through
    // ProfileStore::add.
    TrainedProfile profile(const std::string& name, bool enabled) {
        TrainedProfile p;
        p.id = Uuid::random();
        p.name = name;
        // Every band gets 1/count, so the weights sum to 1.
        p.weights.assign(DetectionBands::count, 1.0f / DetectionBands::count);
        p.isEnabled = enabled;
        return p;
    }

    // One counter per footer action, incremented by the lambdas given in build().
    struct Calls {
        int openSettings = 0, openScope = 0, testOverlay = 0, quit = 0;
    };

    std::unique_ptr<Settings> settings;
    test::FakeAudioDeviceService devices;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    ManualClock clock{0};
    test::StubCaptureEngine::Shared engine;
    std::unique_ptr<AudioMonitor> monitor;
    AppNavigation navigation;
    Calls calls;
    std::unique_ptr<ControlPanelView> panel;
};

TEST_F(ControlPanelTest, HeaderFollowsTheMonitorInEveryStatus) {
    // The shortcut's text comes from the platform, so the expected lines are built around it
    // rather than spelled out.
    const QString key = PlatformTexts::shortcut();
    struct Case {
        const char* name;
        std::function<void(ControlPanelTest&)> arrange;
        QString line;
        const char* symbol;
        ThemeColor color;
        bool switchOn;
    };
    // Each line joins status and hint with two spaces, a middle dot and two spaces.
    const std::vector<Case> cases{
        {"stopped", [](ControlPanelTest&) {}, "Paused  \u00B7  " + key + " to start", "ear.fill", ThemeColor::secondary,
         false},
        {"running", [](ControlPanelTest& t) { t.monitor->start(); }, "Listening  \u00B7  " + key + " to stop",
         "ear.fill", ThemeColor::green, true},
        {"running and triggered",
         [](ControlPanelTest& t) {
             // With no show delay, the overlay appears on the first tick over threshold; the case
             // expects a -6 dBFS input to cross the default threshold.
             t.settings->setHoldOnMs(0);
             t.useInstantPeakDetector();
             t.monitor->start();
             t.hear(-6);
         },
         "Overlay showing  \u00B7  " + key + " to clear it", "hand.raised.fill", ThemeColor::red, true},
        {"permission denied",
         [](ControlPanelTest& t) {
             t.permission.setAuthorizationStatus(MicrophoneAuthorization::denied);
             t.monitor->start();
         },
         "Microphone access denied", "ear.fill", ThemeColor::secondary, false},
        {"failed",
         [](ControlPanelTest& t) {
             // Makes the stub engine's start fail; the header then shows the message after "Error:
             // ".
             t.engine.startError = "Connection refused";
             t.monitor->start();
         },
         "Error: Connection refused", "ear.fill", ThemeColor::secondary, false},
    };
    for (const Case& c : cases) {
        // Rebuilding before every case, the first included, keeps one case's monitor state,
        // permission or engine error from leaking into the next.
        rebuild();
        c.arrange(*this);
        // The header shows a change of status or trigger at once, without waiting for its clock.
        const ListeningHeader* header = panel->header();
        // These are read right after arrange, with no event loop run, which is what shows the
        // header updates at once.
        EXPECT_EQ(header->statusText(), c.line) << c.name;
        EXPECT_EQ(header->symbol()->symbolName(), c.symbol) << c.name;
        EXPECT_EQ(header->symbol()->colorRole(), c.color) << c.name;
        EXPECT_EQ(header->toggle()->isChecked(), c.switchOn) << c.name;
        // The static formatter must give the same line as the live header for the monitor's status
        // and trigger.
        EXPECT_EQ(ListeningHeader::statusLine(monitor->status(), monitor->isTriggered()), c.line) << c.name;
    }
}

TEST_F(ControlPanelTest, TheSwitchStartsAndStopsAndShowsWhatTheMonitorDid) {
    showPanel();
    ToggleSwitch* toggle = panel->header()->toggle();
    click(toggle);
    EXPECT_EQ(monitor->status(), MonitorStatus::running());
    EXPECT_TRUE(toggle->isChecked());
    click(toggle);
    EXPECT_EQ(monitor->status(), MonitorStatus::stopped());
    EXPECT_FALSE(toggle->isChecked());

    // A refused microphone leaves the switch off.
    permission.setAuthorizationStatus(MicrophoneAuthorization::denied);
    // With permission denied, the click leaves the monitor in permissionDenied and the switch is
    // not left on.
    click(toggle);
    EXPECT_EQ(monitor->status(), MonitorStatus::permissionDenied());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(panel->header()->statusText(), "Microphone access denied");
}

TEST_F(ControlPanelTest, ThePauseButtonOffersTheWaysToPauseAndThenResumes) {
    // The pause reads the wall clock through this lambda by reference, so the fixed 10:35 gives
    // 10:35 + 10 minutes = "Paused until 10:45" below.
    QDateTime wall(QDate(2026, 12, 14), QTime(10, 35));
    ListeningPause pause(*monitor, *settings, [&] { return wall; });
    // Before it is given a pause, the panel has no pause button.
    EXPECT_FALSE(panel->header()->pauseButton()->isVisibleTo(panel.get()));
    panel->setPause(&pause);
    showPanel();
    PauseButton* button = panel->header()->pauseButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(button->button()->isEnabled());  // nothing to pause yet

    monitor->start();
    ASSERT_TRUE(button->button()->isEnabled());
    // Each call builds a fresh menu from makeChoices and frees it on return, so it reflects the
    // pause's current options.
    const auto choices = [&] {
        std::unique_ptr<QMenu> menu(button->makeChoices());
        QStringList texts;
        for (QAction* a : menu->actions()) texts << a->text();
        return texts;
    };
    EXPECT_EQ(choices(), (QStringList{"Pause for 10 minutes", "Pause until I resume"}));
    // Once a lesson end is known, the lesson choice appears between the timed pause and the
    // open-ended one.
    std::optional<QDateTime> lessonEnd = QDateTime(QDate(2026, 12, 14), QTime(11, 20));
    pause.setLessonEnd([&] { return lessonEnd; });
    EXPECT_EQ(choices(),
              (QStringList{"Pause for 10 minutes", "Pause until the end of this lesson", "Pause until I resume"}));

    click(button->button());
    // The menu opens from the click and only becomes reachable through openChoices once shown, so
    // the test polls rather than reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->openChoices() && button->openChoices()->isVisible(); }));
    // The first action is "Pause for 10 minutes", which stops the monitor until 10:45.
    button->openChoices()->actions().front()->trigger();
    button->openChoices()->close();
    EXPECT_EQ(monitor->status(), MonitorStatus::stopped());
    EXPECT_EQ(panel->header()->statusText(), "Paused until 10:45");
    EXPECT_EQ(button->button()->text(), "Resume");

    // While paused the button reads "Resume" and a click resumes at once instead of offering the
    // choices.
    click(button->button());
    EXPECT_EQ(monitor->status(), MonitorStatus::running());
    EXPECT_FALSE(pause.isPaused());
    EXPECT_EQ(button->button()->text(), "Pause…");
}

TEST_F(ControlPanelTest, TheQuietLineCountsTheLessonsQuietMinutesTowardsTheGoal) {
    // Hidden until the panel is given a source for the lesson's quiet time.
    EXPECT_FALSE(panel->quietLine()->isVisibleTo(panel.get()));
    std::optional<double> quiet;
    panel->setQuietSource([&] { return quiet; });
    showPanel();
    EXPECT_TRUE(panel->quietLine()->isVisible());
    EXPECT_EQ(panel->quietLine()->text(), "No lesson going on");
    // 12 * 60 + 30 = 750 seconds; the line shows "12 minutes", so the half minute is dropped, not
    // rounded up.
    quiet = 12 * 60 + 30;
    // The source is only read on refresh, so a new value needs this call; the goal change below
    // shows without one.
    panel->quietLine()->refresh();
    EXPECT_EQ(panel->quietLine()->text(), "Quiet for 12 minutes this lesson");
    // A goal set in the settings shows at once.
    settings->setQuietGoalMinutes(20);
    EXPECT_EQ(panel->quietLine()->text(), "Quiet for 12 of 20 minutes this lesson");
}

TEST_F(ControlPanelTest, SetToCurrentRoomPutsTheThresholdFourDecibelsAboveTheRoom) {
    struct Case {
        std::optional<double> roomDb;  // none: nothing heard yet
        double thresholdDb;
    };
    // A flat, unfiltered peak detector makes the heard level equal the input level in dB, so each
    // case's room level is exact.
    useInstantPeakDetector();
    showPanel();
    // Stopped, the level is the silence floor, not the room: nothing to set.
    EXPECT_FALSE(panel->thresholdBlock()->roomButton()->isEnabled());
    settings->setThresholdDb(-45);
    panel->thresholdBlock()->setToCurrentRoom();
    EXPECT_EQ(settings->thresholdDb(), -45);
    monitor->start();
    EXPECT_TRUE(panel->thresholdBlock()->roomButton()->isEnabled());
    // The result is the room plus 4 dB, kept between -60 and 0: -70 and -64 give -60, -30 gives
    // -26, -2 and 3 give 0. The loop does not rebuild, so the nothing-heard case must stay first;
    // later cases leave a level behind.
    for (const Case& c :
         {Case{std::nullopt, -60}, Case{-70, -60}, Case{-64, -60}, Case{-30, -26}, Case{-2, 0}, Case{3, 0}}) {
        if (c.roomDb) hear(*c.roomDb);
        // Resetting to -45 each time, a value none of the cases expects, makes an unchanged
        // threshold fail.
        settings->setThresholdDb(-45);
        click(panel->thresholdBlock()->roomButton());
        // -120 only labels the nothing-heard case in a failure message.
        EXPECT_NEAR(settings->thresholdDb(), c.thresholdDb, 0.01) << (c.roomDb ? *c.roomDb : -120);
        // The block's text must be the readout's formatting of the new threshold, with its unit.
        EXPECT_EQ(panel->thresholdBlock()->valueText(),
                  LevelReadout::level(settings->thresholdDb(), *settings).text(LevelReadout::Form::withUnit));
    }
    // A level that is NaN or minus infinity falls back to the -60 floor instead of reaching the
    // threshold.
    EXPECT_EQ(ThresholdBlock::roomThreshold(std::numeric_limits<double>::quiet_NaN()), -60);
    EXPECT_EQ(ThresholdBlock::roomThreshold(-std::numeric_limits<double>::infinity()), -60);
}

// On an interactive board: the switch and the threshold's handle are a
// finger's size, and a tap at the switch's edge and a drag along the slider
// work by touch, with no pointer hovering first.
TEST_F(ControlPanelTest, TheSwitchAndTheThresholdTakeAFingerOrAPen) {
    showPanel();
    ToggleSwitch* toggle = panel->header()->toggle();
    ContinuousSlider* slider = panel->thresholdBlock()->slider();
    // At least 40 pixels each way is the finger-sized minimum this test holds the switch and
    // slider to.
    EXPECT_GE(toggle->height(), 40);
    EXPECT_GE(toggle->width(), 40);
    EXPECT_GE(slider->height(), 40);

    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* finger = device.get();
    QWidget* window = panel->window();
    const auto at = [window](QWidget* widget, QPoint point) { return widget->mapTo(window, point); };
    // The press and release are 3 pixels below the top edge of the switch, at its horizontal
    // middle.
    QTest::touchEvent(window, finger).press(0, at(toggle, QPoint(toggle->width() / 2, 3)));
    QTest::touchEvent(window, finger).release(0, at(toggle, QPoint(toggle->width() / 2, 3)));
    EXPECT_EQ(monitor->status(), MonitorStatus::running());

    const int y = slider->height() - 4;  // low in its band, well off the drawn track
    // The finger lands on the knob and moves right in 20-pixel steps; the final move to width - 1
    // reaches the end even if the steps stop short.
    QTest::touchEvent(window, finger).press(0, at(slider, QPoint(static_cast<int>(slider->knobCentreX()), y)));
    for (int x = static_cast<int>(slider->knobCentreX()); x < slider->width(); x += 20)
        QTest::touchEvent(window, finger).move(0, at(slider, QPoint(x, y)));
    QTest::touchEvent(window, finger).move(0, at(slider, QPoint(slider->width() - 1, y)));
    QTest::touchEvent(window, finger).release(0, at(slider, QPoint(slider->width() - 1, y)));
    // The right end of the slider is 0 dB, allowing half a decibel for pixel rounding.
    EXPECT_NEAR(settings->thresholdDb(), 0, 0.5);
}

TEST_F(ControlPanelTest, ThresholdSliderWritesTheSettingAndFollowsIt) {
    showPanel();
    ContinuousSlider* slider = panel->thresholdBlock()->slider();
    // A click on the knob first, then one at the right end; the second sets the threshold to the
    // top of the range.
    click(slider, QPoint(static_cast<int>(std::lround(slider->knobCentreX())), slider->height() / 2));
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 1, slider->height() / 2));
    EXPECT_NEAR(settings->thresholdDb(), 0, 0.5);
    settings->setThresholdDb(-35);
    // The text follows a change made outside the panel, with one decimal and the dBFS unit.
    EXPECT_EQ(panel->thresholdBlock()->valueText(), "-35.0 dBFS");
    EXPECT_DOUBLE_EQ(slider->value(), -35);
}

// The popover's slider spans less than Home's; a threshold set lower there is
// shown, not moved, until the user moves this slider.
TEST_F(ControlPanelTest, TheNarrowerThresholdSliderNeverMovesAThresholdSetElsewhere) {
    // The block's lower end is the popover range's, and no lower than the threshold setting's own
    // bound.
    EXPECT_EQ(ThresholdBlock::lowerDb, SettingsTable::popoverThresholdDb.lower);
    EXPECT_GE(ThresholdBlock::lowerDb, SettingsTable::thresholdDb.bounds->lower);
    // -100 and -80 lie below the slider's -60 end, -60 sits on it and -30 inside it; each must
    // survive showing and hiding the panel unchanged.
    for (double db : {-100.0, -80.0, -60.0, -30.0}) {
        settings->setThresholdDb(db);
        showPanel();
        ContinuousSlider* slider = panel->thresholdBlock()->slider();
        EXPECT_DOUBLE_EQ(settings->thresholdDb(), db);
        EXPECT_EQ(panel->thresholdBlock()->valueText(),
                  LevelReadout::level(db, *settings).text(LevelReadout::Form::withUnit));
        EXPECT_DOUBLE_EQ(slider->lower(), -60);
        // Below the range the slider rests at fraction 0 while the setting keeps its lower value.
        if (db < -60) {
            EXPECT_DOUBLE_EQ(
                ContinuousSlider::fraction(slider->value(), slider->lower(), slider->upper(), slider->scale()), 0)
                << "rests at its end";
        }
        panel->hide();
        EXPECT_DOUBLE_EQ(settings->thresholdDb(), db);
    }
}

// Every ballistics row takes its range from the settings table.
TEST_F(ControlPanelTest, BallisticsRowsSpanTheirSettingsRanges) {
    struct Case {
        BallisticsBlock::Row row;
        // A reference to the table's entry, whose bounds and getter the row must match.
        const ValueSetting<double>& setting;
    };
    for (const Case& c : {Case{BallisticsBlock::Row::attack, SettingsTable::attackMs},
                          Case{BallisticsBlock::Row::release, SettingsTable::releaseMs},
                          Case{BallisticsBlock::Row::rmsWindow, SettingsTable::rmsWindowMs},
                          Case{BallisticsBlock::Row::showAfter, SettingsTable::holdOnMs},
                          Case{BallisticsBlock::Row::hideAfter, SettingsTable::holdOffMs}}) {
        const ContinuousSlider* slider = panel->ballisticsBlock()->slider(c.row)->slider();
        EXPECT_DOUBLE_EQ(slider->lower(), c.setting.bounds->lower) << c.setting.key;
        EXPECT_DOUBLE_EQ(slider->upper(), c.setting.bounds->upper) << c.setting.key;
        // Calls the entry's getter through a pointer to member on the live settings.
        EXPECT_DOUBLE_EQ(panel->ballisticsBlock()->slider(c.row)->value(), (settings.get()->*c.setting.get)())
            << c.setting.key;
    }
}

TEST_F(ControlPanelTest, TheRmsWindowRowOnlyShowsForTheRmsDetector) {
    showPanel();
    settings->setMode(DetectorMode::rms);
    // 312.7 is read back below as "312 ms", and the setting keeps the fraction across mode
    // switches.
    settings->setRmsWindowMs(312.7);
    BallisticsBlock* ballistics = panel->ballisticsBlock();
    EXPECT_TRUE(ballistics->isRowShown(BallisticsBlock::Row::rmsWindow));

    // Segment 0 is peak and segment 1 is rms, as the asserted modes show.
    clickSegment(panel->detectorBlock()->picker(), 0);
    EXPECT_EQ(settings->mode(), DetectorMode::peak);
    EXPECT_FALSE(ballistics->isRowShown(BallisticsBlock::Row::rmsWindow));
    EXPECT_EQ(panel->detectorBlock()->blurbText(), QString::fromUtf8(blurb(DetectorMode::peak).data()));
    for (auto row : {BallisticsBlock::Row::attack, BallisticsBlock::Row::release, BallisticsBlock::Row::showAfter,
                     BallisticsBlock::Row::hideAfter})
        EXPECT_TRUE(ballistics->isRowShown(row));

    clickSegment(panel->detectorBlock()->picker(), 1);
    EXPECT_EQ(settings->mode(), DetectorMode::rms);
    EXPECT_TRUE(ballistics->isRowShown(BallisticsBlock::Row::rmsWindow));
    // The row comes back showing the kept window, truncated: 312.7 reads "312 ms".
    EXPECT_EQ(ballistics->slider(BallisticsBlock::Row::rmsWindow)->valueText(), "312 ms");
    EXPECT_DOUBLE_EQ(settings->rmsWindowMs(), 312.7);
}

TEST_F(ControlPanelTest, BallisticsRowsShowTruncatedMillisecondsAndWriteTheirSettings) {
    showPanel();
    // 1499.9 reads "1499 ms": truncated, where rounding would give "1500 ms".
    settings->setHoldOnMs(1499.9);
    BallisticsBlock* b = panel->ballisticsBlock();
    EXPECT_EQ(b->slider(BallisticsBlock::Row::showAfter)->valueText(), "1499 ms");
    EXPECT_EQ(b->slider(BallisticsBlock::Row::showAfter)->toolTip(),
              "Extra time over threshold before the sign appears.");

    ContinuousSlider* hideAfter = b->slider(BallisticsBlock::Row::hideAfter)->slider();
    // A click at the right end sets the hide delay to the top of its range, about 10000 ms.
    QTest::mouseClick(hideAfter, Qt::LeftButton, Qt::NoModifier,
                      QPoint(hideAfter->width() - 1, hideAfter->height() / 2));
    EXPECT_NEAR(settings->holdOffMs(), 10000, 100);
    EXPECT_EQ(b->slider(BallisticsBlock::Row::hideAfter)->valueText(),
              QStringLiteral("%1 ms").arg(std::trunc(settings->holdOffMs())));
}

TEST_F(ControlPanelTest, TrainedChipsShowTheProfilesAndWhyTheDetectorFallsBack) {
    showPanel();
    TrainedProfileChips* chips = panel->circuitBlock()->chips();
    // Chips only show for the trained filter, so under voice they are hidden.
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    EXPECT_TRUE(chips->isHidden());

    // Segment 3 is the trained filter, as the ASSERT confirms.
    clickSegment(panel->circuitBlock()->picker(), 3);
    ASSERT_EQ(settings->detectionFilterMode(), DetectionFilterMode::trained);
    EXPECT_FALSE(chips->isHidden());
    // An empty store shows the nothing-trained note and not the all-off note.
    EXPECT_TRUE(chips->showsNothingTrained());
    EXPECT_FALSE(chips->showsAllOff());
    EXPECT_TRUE(chips->chips().empty());

    ProfileStore& store = monitor->profiles();
    // One enabled and one disabled profile; the chips follow the store's order and enabled flags
    // without a refresh call.
    store.add(profile("Talking", true));
    store.add(profile("Laughing", false));
    ASSERT_EQ(chips->chips().size(), 2u);
    EXPECT_EQ(chips->chips()[0]->text(), "Talking");
    EXPECT_TRUE(chips->chips()[0]->isChecked());
    EXPECT_EQ(chips->chips()[1]->text(), "Laughing");
    EXPECT_FALSE(chips->chips()[1]->isChecked());
    EXPECT_FALSE(chips->showsNothingTrained());
    EXPECT_FALSE(chips->showsAllOff());

    // Unticking the last enabled profile: the store hears it, the chip stays, the note appears.
    CheckBoxRow* talking = chips->chips()[0];
    click(talking);
    EXPECT_FALSE(store.profiles()[0].isEnabled);
    ASSERT_EQ(chips->chips().size(), 2u);
    // Toggling a chip keeps the same CheckBoxRow; only a rename or removal rebuilds them.
    EXPECT_EQ(chips->chips()[0], talking);
    EXPECT_FALSE(talking->isChecked());
    EXPECT_TRUE(chips->showsAllOff());
    EXPECT_EQ(TrainedProfileChips::allOffText, "All profiles are off, so the detector is falling back to full range.");

    click(chips->chips()[1]);
    EXPECT_TRUE(store.profiles()[1].isEnabled);
    EXPECT_FALSE(chips->showsAllOff());

    // A renamed or removed profile rebuilds the chips.
    store.remove(store.profiles()[0]);
    // Deferred deletions are processed before counting, so chips replaced in the rebuild are gone
    // by then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(chips->chips().size(), 1u);
    EXPECT_EQ(chips->chips()[0]->text(), "Laughing");
}

// The big figure is the room's level whatever the detector listens to; behind
// a band filter or the trained profiles the detector's own level, which the
// threshold is compared with, shows beside the circuit, labelled as its.
TEST_F(ControlPanelTest, TheFigureIsTheRoomsAndTheDetectorsOwnLevelShowsOnlyBehindAFilter) {
    // Marking the popover shown makes the panel live, so its blocks refresh at the meter rate.
    navigation.setIsPopoverShown(true);
    showPanel();
    useInstantPeakDetector();
    settings->setThresholdDb(-28);
    hear(-20);
    // With no band filter the detector hears the whole room, so no separate detector level is
    // shown.
    EXPECT_TRUE(panel->circuitBlock()->detectorText().isEmpty());
    EXPECT_EQ(panel->levelReadout()->levelText()->text(), "-20.0 dBFS");

    test::BandSplitRoom::configure(*settings);
    // An offset of 100 with calibration on turns dBFS into dB SPL by adding 100, so the -28 dBFS
    // threshold becomes 72 dB SPL.
    settings->setSplOffsetDb(100);
    settings->setIsCalibrated(true);
    std::vector<float> samples = test::BandSplitRoom::samples();
    float* channels[] = {samples.data()};
    monitor->flushDetectorSetup();
    // The whole band-split signal goes in as one buffer.
    monitor->process(AudioBufferView{channels, 1, static_cast<int>(samples.size()), 48000});
    clock.advance(1.0 / 30);
    monitor->pump();
    // Both blocks are refreshed directly rather than waiting on the live clock.
    panel->levelReadout()->refresh();
    panel->circuitBlock()->refreshReadout();
    // The figure is the whole room's level, shown as whole dB SPL.
    EXPECT_EQ(panel->levelReadout()->levelText()->text(), "83 dB SPL");
    EXPECT_NEAR(panel->levelReadout()->levelReadout().value, test::BandSplitRoom::roomDb + 100, 0.05);
    EXPECT_EQ(panel->circuitBlock()->detectorText(), "detector 77 dB SPL");
    // Over by compares the detector's level with the threshold: about 76.9 minus 72 gives +4.9,
    // while the detector text rounds to 77.
    EXPECT_EQ(panel->levelReadout()->overByText(), "over by +4.9 dB");
}

TEST_F(ControlPanelTest, TheMeterBlockReadsTheSnapshot) {
    navigation.setIsPopoverShown(true);
    showPanel();
    useInstantPeakDetector();
    settings->setThresholdDb(-28);
    struct Case {
        double db;
        QString level, overBy;
        bool over;
    };
    for (const Case& c :
         {Case{-40.5, "-40.5 dBFS", "over by -12.5 dB", false}, Case{-20, "-20.0 dBFS", "over by +8.0 dB", true}}) {
        hear(c.db);
        const LevelReadoutBlock* r = panel->levelReadout();
        // The next tick of the meter block's clock shows it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return r->levelText()->text() == c.level; }, 5000));
        EXPECT_EQ(r->levelText()->text(), c.level);
        EXPECT_EQ(r->levelText()->colorRole(), c.over ? ThemeColor::red : ThemeColor::primary);
        EXPECT_EQ(r->overByText(), c.overBy);
        EXPECT_EQ(r->overByLabel()->colorRole(), c.over ? ThemeColor::red : ThemeColor::secondary);
        EXPECT_EQ(r->modeText(), "PEAK");
        EXPECT_EQ(
            r->peakText(),
            "peak " +
                LevelReadout::level(monitor->snapshot().peakHoldDb, *settings).text(LevelReadout::Form::withUnit));
        // The reduction text is the snapshot's gain reduction with one decimal.
        EXPECT_EQ(r->reductionText(), QString::asprintf("%.1f dB", monitor->snapshot().gainReductionDb));
        EXPECT_NEAR(r->meter()->levelDb(), c.db, 1e-4);
    }
    // After the -20 case, 8 dB over threshold, some gain reduction is expected.
    EXPECT_GT(monitor->snapshot().gainReductionDb, 0);
    settings->setMode(DetectorMode::rms);
    // A mode change reaches the readout's label at once.
    EXPECT_EQ(panel->levelReadout()->modeText(), "RMS");
}

// The readout's rolling level, its two meters and the mini scope's graphs
// paint the panel's background under themselves (so their frames repaint
// nothing behind them): the panel must look as when it painted that
// background itself (to a level or two), in a light and a dark palette,
// mid-glide and mid-roll.
TEST_F(ControlPanelTest, TheLiveWidgetsOwnBackgroundIsThePanels) {
    showPanel();
    LevelReadoutBlock& readout = *panel->levelReadout();
    MiniScope& scope = *panel->miniScope();
    // With own set, the readout's widgets paint opaquely and the scope's graphs paint their own
    // underlay; with it cleared, the panel paints behind them.
    const auto paintOwnBackground = [&](bool own) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{readout.levelText(), readout.meter(), readout.reductionMeter()})
            w->setAttribute(Qt::WA_OpaquePaintEvent, own);
        scope.levelGraph()->setPaintsUnderlay(own);
        scope.spectrumGraph()->setPaintsUnderlay(own);
    };
    QPalette dark = panel->palette();
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    // The panel's own palette first, then the dark one.
    for (const QPalette& palette : {panel->palette(), dark}) {
        panel->setPalette(palette);
        LevelSnapshot snapshot;
        snapshot.envelopeDb = -31.4;
        snapshot.rawEnvelopeDb = -29.6;
        snapshot.peakHoldDb = -24;
        snapshot.gainReductionDb = 6.5;
        // Two snapshots in a row, so the second starts the meter's glide and the text's roll from
        // the first one's values.
        readout.showSnapshot(snapshot);
        snapshot.envelopeDb = -22.8;
        snapshot.rawEnvelopeDb = -21.1;
        snapshot.gainReductionDb = 9;
        readout.showSnapshot(snapshot);  // sets off a glide and a roll
        ASSERT_TRUE(readout.meter()->isGliding());
        ASSERT_TRUE(readout.levelText()->isRolling());
        ASSERT_TRUE(readout.meter()->testAttribute(Qt::WA_OpaquePaintEvent));
        ASSERT_TRUE(scope.levelGraph()->testAttribute(Qt::WA_OpaquePaintEvent));
        // First the picture with the widgets painting their own background, then the panel
        // painting it.
        const QImage own = panel->grab().toImage();
        paintOwnBackground(false);
        const QImage behind = panel->grab().toImage();
        // Restored at once so the next palette's asserts, which expect opaque painting, still
        // hold.
        paintOwnBackground(true);
        ASSERT_EQ(own.size(), behind.size());
        int worst = 0;
        QPoint at;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QRgb a = own.pixel(x, y), b = behind.pixel(x, y);
                // The largest single channel difference is kept, with where it was found, for the
                // failure message.
                const int d = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                if (d > worst) {
                    worst = d;
                    at = {x, y};
                }
            }
        // The graphs' pictures are copied rather than blended onto the panel,
        // which rounds their translucent cards a level or two differently.
        EXPECT_LE(worst, 2) << "window colour " << palette.color(QPalette::Window).name().toStdString() << " at "
                            << at.x() << "," << at.y();
    }
}

TEST_F(ControlPanelTest, LiveBlocksRefreshQuicklyOnlyWhileThePopoverIsShown) {
    // This local clock is the panel's refresh timer and hides the fixture's manual clock in this
    // test.
    const LiveRefresh* clock = panel->liveRefresh();
    showPanel();
    EXPECT_FALSE(panel->isLive());
    EXPECT_EQ(clock->period(), LiveRefresh::idlePeriod);

    navigation.setIsPopoverShown(true);
    EXPECT_TRUE(panel->isLive());
    EXPECT_EQ(clock->period(), ControlPanelView::meterPeriod);

    // Hiding the panel drops it to the idle period even while the popover flag is still set.
    panel->hide();
    EXPECT_EQ(clock->period(), LiveRefresh::idlePeriod);
    showPanel();
    navigation.setIsPopoverShown(false);
    EXPECT_EQ(clock->period(), LiveRefresh::idlePeriod);

    // Closed, a new level does not reach the readout.
    useInstantPeakDetector();
    const QString before = panel->levelReadout()->levelText()->text();
    hear(-10);
    // 150 ms of event loop gives the idle timer a chance to fire; the readout must still show the
    // old text.
    QTest::qWait(150);
    EXPECT_EQ(panel->levelReadout()->levelText()->text(), before);
    // Opening shows it at once.
    navigation.setIsPopoverShown(true);
    // Opening the popover refreshes the readout without waiting for a tick.
    EXPECT_EQ(panel->levelReadout()->levelText()->text(), "-10.0 dBFS");
}

TEST_F(ControlPanelTest, ThePanelReadsTheSpectrumButLeavesTheClaimToThePopover) {
    showPanel();
    // Repeated opening and closing, then hiding and showing, must leave no claim on the spectrum
    // behind.
    for (int i = 0; i < 10; ++i) {
        navigation.setIsPopoverShown(true);
        navigation.setIsPopoverShown(false);
    }
    panel->hide();
    showPanel();
    EXPECT_EQ(monitor->spectrumClients(), 0);

    // Unclaimed, the analyser answers nothing and the mini spectrum is empty.
    hear(-20);
    navigation.setIsPopoverShown(true);
    EXPECT_FALSE(panel->miniScope()->hadSpectrum());
    navigation.setIsPopoverShown(false);

    // The popover's owner claims it as it opens; the next refresh has a spectrum.
    monitor->addSpectrumClient();
    for (int i = 0; i < 8; ++i) hear(-20);
    navigation.setIsPopoverShown(true);
    EXPECT_TRUE(panel->miniScope()->hadSpectrum());
    // Still one client after the panel refreshed, so the panel added no claim of its own.
    EXPECT_EQ(monitor->spectrumClients(), 1);
}

TEST_F(ControlPanelTest, FooterButtonsCallTheirActions) {
    showPanel();
    click(panel->testButton());
    click(panel->scopeButton());
    // Clicked twice, so openScope must count 2 while every other action counts 1.
    click(panel->scopeButton());
    click(panel->settingsButton());
    click(panel->quitButton());
    EXPECT_EQ(calls.testOverlay, 1);
    EXPECT_EQ(calls.openScope, 2);
    EXPECT_EQ(calls.openSettings, 1);
    EXPECT_EQ(calls.quit, 1);
    EXPECT_TRUE(panel->quitButton()->isDestructive());
    EXPECT_EQ(panel->testButton()->symbolName(), "eye");
    EXPECT_EQ(panel->scopeButton()->symbolName(), "waveform.path.ecg");
    EXPECT_EQ(panel->settingsButton()->symbolName(), "gearshape");
    EXPECT_EQ(panel->quitButton()->symbolName(), "power");
}

TEST_F(ControlPanelTest, ThePanelStays380WideAndGrowsWithItsBlocks) {
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    showPanel();
    const int before = panel->sizeHint().height();
    // The nothing-trained note wraps inside the column rather than widening it.
    settings->setDetectionFilterMode(DetectionFilterMode::trained);
    // Lets the layout take the note's new size before the sizes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->width(), 380);
    EXPECT_EQ(panel->sizeHint().width(), 380);
    EXPECT_GT(panel->sizeHint().height(), before);
    // Shown on its own, the window follows.
    EXPECT_EQ(panel->height(), panel->sizeHint().height());
}

TEST(RollingText, ComparesCharactersByPlaceValue) {
    struct Case {
        QString from, to;
        std::vector<bool> changed;
        bool up;
    };
    // changedCells gives one flag per cell of the new text, digits matched by place value: in -9.5
    // to -10.5 the units 9 meets the new 0 and the new tens 1 has no counterpart, so cells 1 and 2
    // change. rollsUp follows the value's direction, and it is true when either side is not a
    // number.
    for (const Case& c : {
             Case{"-40.0 dBFS", "-41.0 dBFS", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, false},
             Case{"-9.5 dBFS", "-10.5 dBFS", {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, false},
             Case{"-10.5 dBFS", "-9.5 dBFS", {0, 1, 0, 0, 0, 0, 0, 0, 0}, true},
             Case{"-0.5 dBFS", "2.5 dBFS", {1, 0, 0, 0, 0, 0, 0, 0}, true},
             Case{"--", "-40.0 dBFS", std::vector<bool>(10, true), true},
             Case{"-40.0 dBFS", "--", {1, 1}, true},
             Case{"", "54 dB SPL", std::vector<bool>(9, true), true},
             Case{"54 dB SPL", "53 dB SPL", {0, 1, 0, 0, 0, 0, 0, 0, 0}, false},
             Case{"+0.5 dB", "+1.5 dB", {0, 1, 0, 0, 0, 0, 0}, true},
             Case{"unfiltered 9.5", "unfiltered 10", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true},
         }) {
        EXPECT_EQ(RollingText::changedCells(c.from, c.to), c.changed)
            << c.from.toStdString() << " > " << c.to.toStdString();
        EXPECT_EQ(RollingText::rollsUp(c.from, c.to), c.up) << c.from.toStdString() << " > " << c.to.toStdString();
    }
    // The shared sign is not also the counterpart of the new leading digit.
    EXPECT_EQ(RollingText::counterparts("-9.5 dBFS", "-10.2 dBFS"),
              (std::vector<qsizetype>{0, -1, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RollingText, RollsOnlyWhileShownAndEndsOnTheNewText) {
    RollingText text;
    text.setText("-40.0 dBFS");
    text.setText("-39.0 dBFS");
    // While hidden, a new text is set without starting a roll.
    EXPECT_FALSE(text.isRolling());  // not on screen: no animation to pay for
    text.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
    text.setText("-38.0 dBFS");
    EXPECT_TRUE(text.isRolling());
    // text() reports the new text at once, even mid-roll.
    EXPECT_EQ(text.text(), "-38.0 dBFS");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isRolling(); }, 5000));
    // A finished roll leaves progress at exactly 1.
    EXPECT_DOUBLE_EQ(text.progress(), 1);
}

// A roll repaints only its changed cells, and a new text cuts a roll short
// repainting the cells of both: what is left on screen after each frame must
// be what drawing the readout afresh gives (kept glyphs and the laid-out text
// may differ by a few levels at their edges; a stale digit differs by far
// more).
TEST(RollingText, PartialRepaintsLeaveWhatAFreshDrawingShows) {
    struct Frame {
        const char* text;  // set first, when not null
        double progress;
    };
    // Frames come only from the test: an animation clock that never moves.
    struct StoppedClock final : QAnimationDriver {
        ~StoppedClock() override { uninstall(); }
    } clock;
    clock.install();
    RollingText text;
    text.setFont(Theme::monospacedSystemFont(30, QFont::Medium));
    text.setText("-40.0 dBFS");
    text.resize(text.sizeHint());
    text.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
    for (const Frame& frame : {Frame{"-41.2 dBFS", 0.4}, Frame{nullptr, 0.6}, Frame{"-41.9 dBFS", 0.3},
                               Frame{"-38.9 dBFS", 0.7}, Frame{nullptr, 1.0}, Frame{"-38.5 dBFS", 0.5},
                               Frame{"-39.5 dBFS", 1.0}, Frame{"-39.1 dBFS", 0.2}, Frame{nullptr, 1.0}}) {
        // A new text while a roll is under way cuts that roll short.
        if (frame.text) text.setText(frame.text);
        text.setProgress(frame.progress);
        QCoreApplication::processEvents();
        // grabWindow reads what partial repaints left on screen, while grab() paints the widget
        // afresh; the two must differ by at most 8 levels.
        const QImage onScreen = text.screen()->grabWindow(text.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage redrawn = text.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(onScreen.size(), redrawn.size());
        int worst = 0;
        for (int y = 0; y < redrawn.height(); ++y)
            for (int x = 0; x < redrawn.width(); ++x) {
                const QRgb a = onScreen.pixel(x, y), b = redrawn.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 8) << "after " << text.text().toStdString() << " at " << frame.progress;
    }
}

// Mid-roll the characters come from kept images: the ones that stay must sit
// exactly where the whole text puts them, and only the changed cells are
// repainted, so a misplaced glyph would show as a seam.
TEST(RollingText, MidRollTheUnchangedCharactersLieWhereTheTextPutsThem) {
    // A small and a large font, so placement is checked at two glyph widths.
    for (const int pixelSize : {13, 34}) {
        RollingText text;
        text.setFont(Theme::monospacedSystemFont(pixelSize, QFont::Medium));
        text.setText("-40.0 dB");
        text.resize(text.sizeHint());
        text.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
        const QImage still = text.grab().toImage();
        // The roll has only just started here; setProgress below puts it half way.
        text.setText("-41.0 dB");  // only the 0 before the point rolls
        ASSERT_TRUE(text.isRolling());
        text.setProgress(0.5);
        const QImage rolling = text.grab().toImage();
        ASSERT_EQ(rolling.size(), still.size());
        const QFontMetrics fm(text.font());
        // The skipped band is the third character's cell, from the advance of "-4" to that of
        // "-41", widened by 2 pixels each side for antialiasing.
        const int changedLeft = fm.horizontalAdvance("-4") - 2, changedRight = fm.horizontalAdvance("-41") + 2;
        int worst = 0;
        for (int y = 0; y < still.height(); ++y)
            for (int x = 0; x < still.width(); ++x) {
                if (x >= changedLeft && x < changedRight) continue;
                const QRgb a = still.pixel(x, y), b = rolling.pixel(x, y);
                // Alpha is compared too, since both images come from grab() of the same widget.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 8) << "pixel size " << pixelSize;
        // Hidden before the next pixel size so two windows are never shown at once.
        text.hide();
    }
}

}  // namespace
}  // namespace hushnow
