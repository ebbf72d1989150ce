/*
 * Tests for the Home tab's scope view and its parts. First come table tests of static helpers:
 * graph heights, the room marker's scale and label, the range readout, the room threshold and the
 * status line. ScopeViewTest then runs a real Settings, an AudioMonitor over a stub capture
 * engine, a fake permission and device service and a manual clock, with a ScopeView on top, all in
 * a temporary home directory. The tests drive the monitor by feeding sample buffers, advancing the
 * clock and pumping. They check refresh clock speeds, spectrum client counting, threshold and
 * corner entry, presets, profile checks, status texts and the backgrounds that widgets paint
 * themselves. SetUp builds settings, then the monitor, then the view, and TearDown releases them
 * in the reverse order.
 */
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/platform/PlatformTexts.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/controls/CheckBoxRow.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/EditableValue.h"
#include "app/ui/controls/LabelledSlider.h"
#include "app/ui/controls/LinkButton.h"
#include "app/ui/controls/LiveRefresh.h"
#include "app/ui/controls/ToggleSwitch.h"
#include "app/ui/graphs/LevelScopeGraph.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/home/LevelOverTimeBlock.h"
#include "app/ui/home/RoomMarker.h"
#include "app/ui/home/ScopeLayout.h"
#include "app/ui/home/PresetMenuEntry.h"
#include "app/ui/home/ScopePresetBar.h"
#include "app/ui/home/ScopeStatusBar.h"
#include "app/ui/home/ScopeThresholdRow.h"
#include "app/ui/home/ScopeView.h"
#include "app/ui/home/SpectrumColumn.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/style/Theme.h"
#include "app/ui/sheets/BallisticsPreview.h"
#include "app/ui/sheets/SpectrumSheet.h"
#include "dsp/DetectionBands.h"
#include "dsp/Preset.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/BandSplitRoom.h"
#include "tests/support/ImageDifference.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/StubCaptureEngine.h"

#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;

TEST(ScopeLayout, GraphsTakeAShareOfTheBodyAboveTheirFloors) {
    // A 300-px body gives the level graph half its height; a 1000-px body gives 28%, so the share
    // shrinks as the body grows.
    EXPECT_EQ(ScopeLayout::levelGraphHeight(300), 150);
    EXPECT_EQ(ScopeLayout::columnGraphHeight(300), 130);
    EXPECT_EQ(ScopeLayout::levelGraphHeight(1000), 280);
    EXPECT_EQ(ScopeLayout::columnGraphHeight(1000), 220);
}

TEST(RoomMarker, SitsOnThePreviewScaleAndGoesInSilence) {
    // On a 100-px preview, -72 dB maps to the bottom and 0 dB to the top. Halfway, -36 dB, lands
    // at 50; -90 clamps to the bottom and +6 clamps to the top. -119 dB and below give no marker
    // at all.
    EXPECT_FALSE(RoomMarker::markerY(-119, 100));
    EXPECT_FALSE(RoomMarker::markerY(-120, 100));
    EXPECT_EQ(*RoomMarker::markerY(-72, 100), 100);
    EXPECT_EQ(*RoomMarker::markerY(-90, 100), 100);
    EXPECT_DOUBLE_EQ(*RoomMarker::markerY(-36, 100), 50);
    EXPECT_EQ(*RoomMarker::markerY(6, 100), 0);
}

// The label is shaped once and kept; it must sit where drawText puts it,
// wherever the line goes.
TEST(RoomMarker, TheKeptLabelSitsWhereTextWouldBeDrawn) {
    RoomMarker marker;
    marker.resize(330, 150);
    for (double db : {-10.0, -36.0, -50.5, -71.0}) {
        marker.setEnvelopeDb(db);
        QImage shown(marker.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::black);
        // The marker is rendered with DrawChildren alone onto black, so the image holds only its
        // line and label.
        marker.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage expected(marker.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        {
            const double y = *RoomMarker::markerY(db, 150);
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor ink = RoomMarker::ink(marker.palette());
            p.setPen(Theme::dashedPen(Theme::withOpacity(ink, RoomMarker::lineOpacity), 1, 2, 4));
            p.drawLine(QPointF(0, y), QPointF(330, y));
            p.setFont(Theme::systemFont(8));
            p.setPen(Theme::withOpacity(ink, RoomMarker::labelOpacity));
            p.drawText(QRectF(0, y - 13, 60, 12), Qt::AlignCenter, QStringLiteral("room now"));
        }
        // The kept label must match a drawText call exactly, at each of the four line heights.
        EXPECT_TRUE(shown == expected) << db;
    }
}

// The marker over the envelope preview must stand out from the preview's
// card in a light theme as in a dark one.
TEST(RoomMarker, StandsOutFromThePreviewInLightAndDark) {
    // Luminance uses Rec. 709 weights, on a 0–255 scale.
    const auto luminance = [](QRgb c) { return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c); };
    for (const auto& [name, palette] :
         {std::pair{"light", Theme::lightPalette()}, std::pair{"dark", Theme::darkPalette()}}) {
        BallisticsPreview preview;
        preview.setPalette(palette);
        preview.resize(330, 150);
        preview.setInputs(BallisticsSimulation::Inputs{}, QStringLiteral("The sign"));
        // The marker is a child covering the preview, so grabbing the preview includes it.
        RoomMarker marker(&preview);
        marker.setGeometry(preview.rect());
        const QImage without = preview.grab().toImage();
        marker.setEnvelopeDb(-40);
        const QImage with = preview.grab().toImage();
        // On a 150-px preview, -40 dB sits at 40/72 × 150 ≈ 83.3, which rounds to row 83.
        const int y = static_cast<int>(std::lround(*RoomMarker::markerY(-40, 150)));
        double strongest = 0;
        // Starting at x = 80 skips the label, which spans x 0–60, so only the dashed line is
        // measured.
        for (int x = 80; x < 330; ++x)
            strongest = std::max(strongest, std::abs(luminance(with.pixel(x, y)) - luminance(without.pixel(x, y))));
        // Somewhere along the line, luminance must change by more than 60 of 255 in both palettes.
        EXPECT_GT(strongest, 60) << name;
    }
}

TEST(LevelOverTimeBlock, RangeReadoutNeedsALongAndVariedHistory) {
    auto sample = [](float raw, float out) { return LevelHistorySample{raw, raw, raw, -28, false, out}; };
    std::vector<LevelHistorySample> flat(100, sample(-40, -40));
    // The span follows the second argument: 900 gives 30 s and 450 gives 15 s. A flat history, or
    // one only two samples long, still shows the span.
    EXPECT_EQ(LevelOverTimeBlock::rangeText({}, 900), "30 s  \u00B7  newest at right");
    EXPECT_EQ(LevelOverTimeBlock::rangeText(flat, 450), "15 s  \u00B7  newest at right");
    std::vector<LevelHistorySample> shortVaried{sample(-60, -60), sample(-20, -30)};
    EXPECT_EQ(LevelOverTimeBlock::rangeText(shortVaried, 450), "15 s  \u00B7  newest at right");
    std::vector<LevelHistorySample> varied;
    // Twenty samples alternate between in -60/out -60 and in -20/out -30. That is 40 dB in and 30
    // dB out, so 10 dB is squeezed.
    for (int i = 0; i < 20; ++i) varied.push_back(sample(i % 2 ? -20.0f : -60.0f, i % 2 ? -30.0f : -60.0f));
    EXPECT_EQ(LevelOverTimeBlock::rangeText(varied, 450),
              "dynamic range  in 40 dB  \u00B7  out 30 dB  \u00B7  10 dB squeezed");
}

TEST(LevelOverTimeBlock, TheOutputShapeAppearsOnlyWhenTheCompressorChangesSomething) {
    // Only the neutral inputs (false, 0, 1) hide the output shape; changing any one of them shows
    // it.
    EXPECT_FALSE(LevelOverTimeBlock::showsOutput(false, 0, 1));
    EXPECT_TRUE(LevelOverTimeBlock::showsOutput(false, 0, 1.1));
    EXPECT_TRUE(LevelOverTimeBlock::showsOutput(false, 0.1, 1));
    EXPECT_TRUE(LevelOverTimeBlock::showsOutput(true, 0, 1));
}

TEST(ScopeThresholdRow, RoomThresholdAndReadoutUnit) {
    // The room threshold is the room level plus 4 dB, held between -100 and 0: -120 would give
    // -116 and reads -100, and 2 would give 6 and reads 0.
    EXPECT_EQ(ScopeThresholdRow::roomThreshold(-30), -26);
    EXPECT_EQ(ScopeThresholdRow::roomThreshold(-102), -98);
    EXPECT_EQ(ScopeThresholdRow::roomThreshold(-120), -100);
    EXPECT_EQ(ScopeThresholdRow::roomThreshold(2), 0);
    // The readout adds the SPL offset only when the first argument is true.
    EXPECT_EQ(ScopeThresholdRow::readoutOffsetDb(true, 100), 100);
    EXPECT_EQ(ScopeThresholdRow::readoutOffsetDb(false, 100), 0);
}

TEST(ScopeStatusBar, EachStateHasItsLine) {
    LevelSnapshot heard;
    heard.rawEnvelopeDb = -40;
    LevelSnapshot silent;
    silent.rawEnvelopeDb = -120;
    const QString keys = QStringLiteral("Ctrl+Alt+Shift+Super+Q");
    struct Case {
        const char* name;
        MonitorStatus status;
        bool triggered;
        LevelSnapshot snapshot;
        ShortcutReach reach;
        QString line;
    };
    // When paused, the shortcut is advertised only if it works everywhere. When running, no signal
    // outranks an overlay that is showing.
    const Case cases[] = {
        {"paused, shortcut works everywhere", MonitorStatus::stopped(), false, silent, ShortcutReach::everywhere,
         QStringLiteral("Paused  \u00B7  ") + keys},
        {"paused, shortcut only in our window", MonitorStatus::stopped(), false, silent,
         ShortcutReach::focusedWindowOnly, QStringLiteral("Paused")},
        {"paused, no shortcut", MonitorStatus::stopped(), false, silent, ShortcutReach::none, QStringLiteral("Paused")},
        {"listening", MonitorStatus::running(), false, heard, ShortcutReach::everywhere, QStringLiteral("Listening")},
        {"sign showing", MonitorStatus::running(), true, heard, ShortcutReach::everywhere,
         QStringLiteral("Overlay showing")},
        {"no signal", MonitorStatus::running(), false, silent, ShortcutReach::everywhere,
         QStringLiteral("Listening, but this input has no signal")},
        {"no signal wins over a sign", MonitorStatus::running(), true, silent, ShortcutReach::everywhere,
         QStringLiteral("Listening, but this input has no signal")},
        {"microphone refused", MonitorStatus::permissionDenied(), false, silent, ShortcutReach::everywhere,
         QStringLiteral("Microphone access denied")},
        {"failed", MonitorStatus::failed("the device went away"), false, silent, ShortcutReach::everywhere,
         QStringLiteral("Error: the device went away")},
    };
    for (const Case& c : cases) {
        // The shortcut reach is global state, so each case sets it before asking for the line.
        PlatformTexts::setShortcutReach(c.reach);
        EXPECT_EQ(ScopeStatusBar::statusLine(c.status, c.triggered, c.snapshot), c.line) << c.name;
    }
    // Puts the reach back to `everywhere` so that tests running later see the default.
    PlatformTexts::setShortcutReach(ShortcutReach::everywhere);
}

TEST(ScopeStatusBar, NoSignalIsJudgedOnTheUnfilteredLevel) {
    LevelSnapshot hum;
    hum.rawEnvelopeDb = -40;  // a hum the voice band filters away
    hum.envelopeDb = -110;
    // The raw level of -40 dB decides that there is a signal, even though the filtered level is
    // -110.
    EXPECT_EQ(ScopeStatusBar::statusLine(MonitorStatus::running(), false, hum), "Listening");
    LevelSnapshot dead;
    dead.rawEnvelopeDb = -120;
    EXPECT_EQ(ScopeStatusBar::statusLine(MonitorStatus::running(), false, dead),
              "Listening, but this input has no signal");
    EXPECT_EQ(ScopeStatusBar::statusLine(MonitorStatus::failed("gone"), false, dead), "Error: gone");
    // Not a stale level, nor an error the user should act on.
    EXPECT_EQ(ScopeStatusBar::statusLine(MonitorStatus::serverRestarting(), false, dead),
              QStringLiteral("Sound server restarting\u2026"));
    // Which microphone went and what stands in, even when that is silent.
    const MonitorStatus standIn = MonitorStatus::running("ClassMic is not connected: listening to Built-in instead");
    EXPECT_EQ(ScopeStatusBar::statusLine(standIn, false, dead),
              "ClassMic is not connected: listening to Built-in instead");
    EXPECT_EQ(ScopeStatusBar::statusLine(standIn, false, hum),
              "ClassMic is not connected: listening to Built-in instead");
    // Nothing to hear: never "Listening", whatever level the snapshot holds.
    const MonitorStatus nothing = MonitorStatus::interrupted("ClassMic is not connected: listening to nothing");
    EXPECT_EQ(ScopeStatusBar::statusLine(nothing, false, hum), "ClassMic is not connected: listening to nothing");
}

// A scope view over a monitor on a stand-in microphone, in simulated time.
class ScopeViewTest : public TemporaryXdgHome {
public:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        // Settings live in a file inside the temporary home, so tests do not touch real settings.
        settings = std::make_unique<Settings>(filePath("settings.json"));
        // The stub engine shares `engine`, through which cases set a start error. Profiles are
        // stored under the temporary home too.
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, devices, clock, filePath("profiles"));
        // The view's last argument is the test-the-sign callback; here it counts calls in `tests`.
        view = std::make_unique<ScopeView>(*settings, *monitor, navigation, [this] { ++tests; });
        view->resize(1040, 860);
    }
    void TearDown() override {
        // The view goes first, then the monitor, then settings: each one is released before what
        // it was built on.
        view.reset();
        monitor.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    void show() {
        view->show();
        // Visibility-driven behaviour (fast clocks, spectrum claims) starts only once the window
        // is really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void hear(double db) {
        // Flat weighting, no band filter, peak detection and 0.01-ms attack and release make the
        // envelope settle on the constant level of the buffer.
        settings->setWeighting(LevelWeighting::flat);
        settings->setDetectionFilterMode(DetectionFilterMode::off);
        settings->setMode(DetectorMode::peak);
        settings->setAttackMs(0.01);
        settings->setReleaseMs(0.01);
        // The amplitude for `db` dBFS is 10^(db/20); for example, -30 dB gives about 0.0316 in
        // each of the 512 samples.
        std::vector<float> samples(512, static_cast<float>(std::pow(10.0, db / 20)));
        float* channels[] = {samples.data()};
        // Settings changed so far reach the detector, as once the event loop has run.
        monitor->flushDetectorSetup();
        monitor->process(AudioBufferView{channels, 1, 512, 48000});
        // A thirtieth of a second passes, then pump lets the monitor publish what it processed.
        clock.advance(1.0 / 30);
        monitor->pump();
    }

    // Half a second of a room the voice band hears only part of.
    void hearBandSplitRoom() {
        test::BandSplitRoom::configure(*settings);
        // The band-split room's samples come with settings that configure matches, so its known
        // room and detector levels hold.
        std::vector<float> samples = test::BandSplitRoom::samples();
        float* channels[] = {samples.data()};
        monitor->flushDetectorSetup();
        monitor->process(AudioBufferView{channels, 1, static_cast<int>(samples.size()), 48000});
        clock.advance(1.0 / 30);
        monitor->pump();
    }

    // Closes a sheet the way the Escape key does and lets it go.
    void pressEscape(QDialog* dialog) {
        // QPointer becomes null when the sheet is deleted. The wait, of up to 5 s, ends only once
        // the closed sheet has actually been destroyed.
        QPointer<QDialog> d(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }, 5000));
    }

    std::unique_ptr<Settings> settings;
    test::FakeAudioDeviceService devices;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    ManualClock clock{0};
    // Shared state read by the stub capture engine; a set `startError` makes starting fail with
    // that text.
    test::StubCaptureEngine::Shared engine;
    std::unique_ptr<AudioMonitor> monitor;
    AppNavigation navigation;
    // The number of times the view's test-the-sign callback has run.
    int tests = 0;
    std::unique_ptr<ScopeView> view;
};

TEST_F(ScopeViewTest, ClocksRunFastOnlyWhileTheHomeTabIsShown) {
    const std::vector<const LiveRefresh*> clocks{view->graphRefresh(), view->statusRefresh(), view->rangeRefresh(),
                                                 view->cpuRefresh()};
    // Before the view is shown, none of the four clocks runs fast.
    for (const LiveRefresh* c : clocks) EXPECT_FALSE(c->isFast()) << "not on screen yet";
    show();
    for (const LiveRefresh* c : clocks) EXPECT_TRUE(c->isFast());
    // The graphs refresh every 50 ms and the status bar every 66 ms while the view is on screen.
    EXPECT_EQ(view->graphRefresh()->period(), 50ms);
    EXPECT_EQ(view->statusRefresh()->period(), 66ms);
    for (MainTab other : {MainTab::train, MainTab::settings}) {
        navigation.setSelectedTab(other);
        // On another tab, every clock drops to the idle period, and returning to home makes them
        // fast again.
        for (const LiveRefresh* c : clocks) EXPECT_EQ(c->period(), LiveRefresh::idlePeriod);
        navigation.setSelectedTab(MainTab::home);
        for (const LiveRefresh* c : clocks) EXPECT_TRUE(c->isFast());
    }
    view->hide();
    for (const LiveRefresh* c : clocks) EXPECT_FALSE(c->isFast());
}

TEST_F(ScopeViewTest, SpectrumClaimsStayBalancedOverTheViewAndItsSheets) {
    EXPECT_EQ(monitor->spectrumClients(), 0);
    show();
    // Showing the view claims the spectrum analyser once, which turns it on.
    EXPECT_EQ(monitor->spectrumClients(), 1);
    EXPECT_TRUE(monitor->spectrum().isEnabled());

    // The spectrum sheet adds its own claim, but not at once, hence the wait for the count to
    // reach 2.
    view->openSheet(ScopeView::Sheet::spectrum);
    QDialog* sheet = view->sheet(ScopeView::Sheet::spectrum);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->spectrumClients() == 2; }, 5000));
    // The view leaves (another tab); the sheet keeps the analyser running.
    view->hide();
    EXPECT_EQ(monitor->spectrumClients(), 1);
    EXPECT_TRUE(monitor->spectrum().isEnabled());
    // Closing the sheet releases the last claim, so the analyser turns off.
    pressEscape(sheet);
    EXPECT_EQ(monitor->spectrumClients(), 0);
    EXPECT_FALSE(monitor->spectrum().isEnabled());

    // The other sheets claim nothing; leaving twice never goes below zero.
    show();
    for (ScopeView::Sheet s : {ScopeView::Sheet::transferCurve, ScopeView::Sheet::envelope}) {
        view->openSheet(s);
        ASSERT_TRUE(view->sheet(s));
        EXPECT_EQ(monitor->spectrumClients(), 1);
        pressEscape(view->sheet(s));
    }
    // A second hide must not release a claim the view no longer holds.
    view->hide();
    view->hide();
    EXPECT_EQ(monitor->spectrumClients(), 0);
    // Destroying a hidden view leaves the count at zero.
    view.reset();
    EXPECT_EQ(monitor->spectrumClients(), 0);
}

TEST_F(ScopeViewTest, SetToCurrentRoomOnlyWhileListening) {
    show();
    LinkButton* room = view->thresholdRow()->roomButton();
    // The set-to-room button is disabled, and the call does nothing, until the monitor runs.
    EXPECT_FALSE(room->isEnabled());
    settings->setThresholdDb(-40);
    view->thresholdRow()->setToCurrentRoom();
    EXPECT_EQ(settings->thresholdDb(), -40);
    monitor->start();
    EXPECT_TRUE(room->isEnabled());
    hear(-30);
    // After hearing -30 dB, the button sets the threshold to roomThreshold(-30), which is -26.
    QTest::mouseClick(room, Qt::LeftButton);
    EXPECT_NEAR(settings->thresholdDb(), -26, 0.1);
}

TEST_F(ScopeViewTest, ATypedThresholdIsInTheReadoutsUnit) {
    show();
    EditableValue* field = view->thresholdRow()->field();
    // With a calibrated offset of 100, -30 dBFS shows as 70 dB SPL, and a typed 75 is stored as
    // -25 dBFS.
    settings->setSplOffsetDb(100);
    settings->setIsCalibrated(true);
    settings->setThresholdDb(-30);
    EXPECT_EQ(field->displayText(), "70 dB SPL");
    field->beginEditing();
    field->setText("75");
    field->commit();
    EXPECT_DOUBLE_EQ(settings->thresholdDb(), -25);
    // Clamped in the readout's unit: 120 dB SPL is 20 dBFS, held at 0.
    field->beginEditing();
    field->setText("120");
    field->commit();
    EXPECT_DOUBLE_EQ(settings->thresholdDb(), 0);
    // Uncalibrated, a typed value is taken as dBFS as it stands.
    settings->setIsCalibrated(false);
    field->beginEditing();
    field->setText("-45");
    field->commit();
    EXPECT_DOUBLE_EQ(settings->thresholdDb(), -45);
}

TEST_F(ScopeViewTest, RangeReadoutShowsTheHistorysSpan) {
    show();
    view->levelBlock()->refreshRange();
    EXPECT_EQ(view->levelBlock()->rangeReadout(), "15 s  \u00B7  newest at right");
}

TEST_F(ScopeViewTest, ChoosingAPresetAppliesItAndChecksIt) {
    show();
    // The last built-in preset is chosen, and its entry is found by matching the action's data
    // against the preset id.
    const Preset& preset = Preset::builtIn().back();
    QMenu* menu = view->presetBar()->presetMenu();
    QAction* chosen = nullptr;
    // The menu holds one action per group, each with a submenu of preset actions.
    for (QAction* group : menu->actions())
        for (QAction* a : group->menu()->actions())
            if (a->data().toString() == QString::fromStdString(preset.id)) chosen = a;
    ASSERT_TRUE(chosen);
    // Each entry shows its preset's name with the detail under it.
    for (QAction* group : menu->actions())
        for (QAction* a : group->menu()->actions()) {
            // Each preset action is a QWidgetAction whose widget is a PresetMenuEntry.
            const auto* entry = qobject_cast<PresetMenuEntry*>(qobject_cast<QWidgetAction*>(a)->defaultWidget());
            ASSERT_TRUE(entry) << a->text().toStdString();
            const Preset* p = Preset::find(a->data().toString().toStdString());
            ASSERT_TRUE(p);
            EXPECT_EQ(entry->name(), QString::fromStdString(p->name));
            EXPECT_EQ(entry->detail(), QString::fromStdString(p->detail));
        }
    // The click goes to the entry's widget, as the user's click does, not to the action.
    QTest::mouseClick(qobject_cast<QWidgetAction*>(chosen)->defaultWidget(), Qt::LeftButton);
    EXPECT_TRUE(settings->matchesActivePreset());
    EXPECT_EQ(settings->thresholdDb(), preset.thresholdDb);
    // Lets queued events run before the preset bar is refreshed and read.
    QTest::qWait(0);
    view->presetBar()->showSettings();
    EXPECT_EQ(view->presetBar()->presetTitle(), QString::fromStdString(preset.name));
    int checked = 0;
    // Exactly one action, across all groups, may be checked.
    for (QAction* group : menu->actions())
        for (QAction* a : group->menu()->actions()) checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(chosen->isChecked());

    // Moving a setting away from the preset makes it "Custom" and unchecks it.
    settings->setThresholdDb(preset.thresholdDb - 7);
    view->presetBar()->showSettings();
    EXPECT_EQ(view->presetBar()->presetTitle(), "Custom");
    EXPECT_FALSE(chosen->isChecked());
}

TEST_F(ScopeViewTest, CutSlidersNeverCross) {
    show();
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    settings->setSidechainHighpassHz(300);
    settings->setSidechainLowpassHz(500);
    // The high cut is at 500, so a low cut of 2000 is held at 500 / 1.2 ≈ 416.7, keeping the
    // corners a factor of 1.2 apart.
    emit view->spectrumColumn()->lowCut()->valueEdited(2000);
    EXPECT_DOUBLE_EQ(settings->sidechainHighpassHz(), 500 / 1.2);
    // A high cut of 300 under the low cut of 416.7 is lifted to 416.7 × 1.2 = 500.
    emit view->spectrumColumn()->highCut()->valueEdited(300);
    EXPECT_DOUBLE_EQ(settings->sidechainLowpassHz(), 500 / 1.2 * 1.2);
    // Leaving custom hides the sliders but keeps the corners.
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    EXPECT_FALSE(view->spectrumColumn()->lowCut()->isVisible());
    EXPECT_DOUBLE_EQ(settings->sidechainHighpassHz(), 500 / 1.2);
}

// A window minimised all day (no tray to hide it in) is not on screen: the
// clocks idle and the spectrum is given back until it is restored.
TEST_F(ScopeViewTest, AMinimisedWindowCountsAsHidden) {
    show();
    const std::vector<const LiveRefresh*> clocks{view->graphRefresh(), view->statusRefresh(), view->rangeRefresh(),
                                                 view->cpuRefresh()};
    EXPECT_EQ(monitor->spectrumClients(), 1);
    // Minimising alone, with the window never hidden, must idle the clocks and release the
    // spectrum claim; restoring brings both back.
    view->setWindowState(Qt::WindowMinimized);
    for (const LiveRefresh* c : clocks) EXPECT_EQ(c->period(), LiveRefresh::idlePeriod);
    EXPECT_EQ(monitor->spectrumClients(), 0);
    view->setWindowState(Qt::WindowNoState);
    for (const LiveRefresh* c : clocks) EXPECT_TRUE(c->isFast());
    EXPECT_EQ(monitor->spectrumClients(), 1);
}

// What the status bar shows in each state of the monitor, at once, without
// waiting for its clock (the lines that need a level are in the table above).
TEST_F(ScopeViewTest, TheStatusBarShowsEachStateOfTheMonitor) {
    // The paused line advertises whatever shortcut the platform texts report.
    const QString keys = PlatformTexts::advertisedShortcut();
    struct Case {
        const char* name;
        std::function<void(ScopeViewTest&)> arrange;
        QString line;
        bool switchOn;
    };
    const Case cases[] = {
        {"paused", [](ScopeViewTest&) {}, "Paused  \u00B7  " + keys, false},
        {"listening to nothing", [](ScopeViewTest& t) { t.monitor->start(); },
         QStringLiteral("Listening, but this input has no signal"), true},
        {"microphone refused",
         [](ScopeViewTest& t) {
             t.permission.setAuthorizationStatus(MicrophoneAuthorization::denied);
             t.monitor->start();
         },
         QStringLiteral("Microphone access denied"), false},
        {"failed",
         [](ScopeViewTest& t) {
             t.engine.startError = "Connection refused";
             t.monitor->start();
         },
         QStringLiteral("Error: Connection refused"), false},
    };
    // The view is dropped because each case replaces the monitor, which the view was built on.
    view.reset();  // each case has a monitor of its own
    for (const Case& c : cases) {
        // A fresh monitor for each case, so no state carries over from the last one.
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, devices, clock, filePath("profiles"));
        // The bar is built before the case arranges the monitor, so the bar must follow the
        // monitor's changes as they happen.
        ScopeStatusBar bar(*settings, *monitor);
        c.arrange(*this);
        EXPECT_EQ(bar.statusText(), c.line) << c.name;
        EXPECT_EQ(bar.listeningSwitch()->isChecked(), c.switchOn) << c.name;
        // Restores authorization and clears the start error, so the next case starts from a
        // working microphone.
        permission.setAuthorizationStatus(MicrophoneAuthorization::authorized);
        engine.startError.reset();
    }
}

// Behind the voice band the room's figure is still the room's level, in every
// display mode; the threshold and the distance from it are the detector's.
TEST_F(ScopeViewTest, TheStatusBarsRoomFigureIsTheRoomsLevelBehindABandFilter) {
    struct Case {
        const char* name;
        LevelDisplayMode display;
        bool calibrated;
        const char* room;
        const char* threshold;
        const char* distance;
    };
    const Case cases[] = {
        {"dBFS", LevelDisplayMode::absolute, false, "-17.1 dBFS", "threshold -28.0 dBFS", "over by +4.9 dB"},
        {"dB SPL", LevelDisplayMode::absolute, true, "83 dB SPL", "threshold 72 dB SPL", "over by +4.9 dB"},
        {"from the threshold", LevelDisplayMode::relative, true, "+4.9 dB over", "threshold 72 dB SPL",
         "room 83 dB SPL"},
    };
    // The threshold is -28 dBFS. The band-split room reads -17.1 dBFS raw, while the detector
    // reads 4.9 dB over the threshold, about -23.1.
    monitor->start();
    settings->setThresholdDb(-28);
    hearBandSplitRoom();
    // These guards make sure the levels the texts are built from are the room's known figures
    // before the texts are checked.
    ASSERT_NEAR(monitor->snapshot().rawEnvelopeDb, test::BandSplitRoom::roomDb, 0.05);
    ASSERT_NEAR(monitor->snapshot().envelopeDb, test::BandSplitRoom::detectorDb, 0.1);
    ScopeStatusBar& bar = *view->statusBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setLevelDisplay(c.display);
        // An offset of 100 turns the room's -17.1 dBFS into 83 dB SPL and the -28 threshold into
        // 72 dB SPL.
        settings->setSplOffsetDb(c.calibrated ? 100 : 0);
        settings->setIsCalibrated(c.calibrated);
        bar.refresh();
        EXPECT_EQ(bar.roomText(), c.room);
        EXPECT_EQ(bar.thresholdText(), c.threshold);
        EXPECT_EQ(bar.distanceText(), c.distance);
    }
}

// The listening switch starts and stops the monitor, and shows what it did.
TEST_F(ScopeViewTest, TheStatusBarsSwitchShowsWhatTheMonitorDid) {
    show();
    ScopeStatusBar& bar = *view->statusBar();
    // Each click toggles the monitor, and the switch's check state follows whether it actually
    // runs.
    QTest::mouseClick(bar.listeningSwitch(), Qt::LeftButton);
    EXPECT_TRUE(monitor->status().isRunning());
    EXPECT_TRUE(bar.listeningSwitch()->isChecked());
    QTest::mouseClick(bar.listeningSwitch(), Qt::LeftButton);
    EXPECT_FALSE(monitor->status().isRunning());
    EXPECT_TRUE(bar.statusText().startsWith("Paused"));
    // With access denied, the click fails to start the monitor, so the switch stays off and the
    // status says why.
    permission.setAuthorizationStatus(MicrophoneAuthorization::denied);
    QTest::mouseClick(bar.listeningSwitch(), Qt::LeftButton);
    EXPECT_EQ(bar.statusText(), "Microphone access denied");
    EXPECT_FALSE(bar.listeningSwitch()->isChecked());
}

// The corners typed into the Home sliders' fields keep the rules a dragged
// corner keeps: the detector's ranges and the spacing.
TEST_F(ScopeViewTest, TypedCornersKeepTheBandsRules) {
    show();
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    SpectrumColumn* column = view->spectrumColumn();
    struct Case {
        bool lowCut;
        const char* typed;
        double lowHz, highHz;  // before
        double storedHz;
    };
    // Low cut: 1.2k is taken when the high cut is 3500 but held at 1000 / 1.2 when the high cut is
    // 1000. 5k is capped at 2000, 5 is raised to 20, and unparsable text leaves 300 unchanged.
    // High cut: 100 rises to 500, or to 1000 × 1.2 = 1200 when the low cut is 1000. 20k is capped
    // at 18000, and "2.5 kHz" parses as 2500.
    const Case cases[] = {
        {true, "1.2k", 300, 3500, 1200},  {true, "1.2k", 300, 1000, 1000 / 1.2},
        {true, "5k", 300, 18000, 2000},   {true, "100", 300, 3500, 100},
        {true, "5", 300, 3500, 20},       {true, "abc", 300, 3500, 300},
        {false, "100", 300, 3500, 500},   {false, "100", 1000, 3500, 1200},
        {false, "20k", 300, 3500, 18000}, {false, "2.5 kHz", 300, 3500, 2500},
    };
    for (const Case& c : cases) {
        settings->setSidechainHighpassHz(c.lowHz);
        settings->setSidechainLowpassHz(c.highHz);
        // Each case types into the field of the slider it targets, then commits the text as Enter
        // would.
        EditableValue* field = (c.lowCut ? column->lowCut() : column->highCut())->field();
        ASSERT_TRUE(field);
        field->beginEditing();
        field->setText(QString::fromUtf8(c.typed));
        field->commit();
        EXPECT_DOUBLE_EQ(c.lowCut ? settings->sidechainHighpassHz() : settings->sidechainLowpassHz(), c.storedHz)
            << (c.lowCut ? "low cut " : "high cut ") << c.typed;
    }
}

TEST_F(ScopeViewTest, TheSpectrumHintAndProfileChecksFollowTheProfiles) {
    struct HintCase {
        DetectionFilterMode mode;
        bool weights;
        const char* hint;
    };
    // Off says the detector hears everything, and voice and custom show a band. Trained needs at
    // least one enabled profile; without one, the hint says so.
    for (const HintCase& c : {HintCase{DetectionFilterMode::off, false, "detector hears everything"},
                              HintCase{DetectionFilterMode::voice, false, "shaded band is what it hears"},
                              HintCase{DetectionFilterMode::custom, true, "shaded band is what it hears"},
                              HintCase{DetectionFilterMode::trained, true, "shading is what it listens for"},
                              HintCase{DetectionFilterMode::trained, false, "no profile enabled"}})
        EXPECT_EQ(SpectrumColumn::hintText(segmentIndex(c.mode), c.weights), c.hint);

    show();
    SpectrumColumn* column = view->spectrumColumn();
    settings->setDetectionFilterMode(DetectionFilterMode::trained);
    EXPECT_TRUE(column->profileChecks()->isVisible());
    EXPECT_EQ(column->hintLine(), "no profile enabled");
    const auto checks = [&] {
        QTest::qWait(0);  // the old checks go later
        return column->profileChecks()->findChildren<CheckBoxRow*>();
    };
    EXPECT_TRUE(checks().isEmpty());

    // Builds a profile whose weights are spread evenly over every detection band and sum to 1.
    const auto profile = [](const char* name, bool enabled) {
        TrainedProfile p;
        p.id = Uuid::random();
        p.name = name;
        p.weights.assign(DetectionBands::count, 1.0f / DetectionBands::count);
        p.isEnabled = enabled;
        return p;
    };
    // Profiles added through the monitor's store must appear as checks, with one check per
    // profile.
    monitor->profiles().add(profile("Talking", false));
    monitor->profiles().add(profile("Laughter", true));
    QList<CheckBoxRow*> shown = checks();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(column->hintLine(), "shading is what it listens for");
    CheckBoxRow* talking = nullptr;
    CheckBoxRow* laughter = nullptr;
    // Each check is assigned to its slot by its text.
    for (CheckBoxRow* check : shown) (check->text() == "Talking" ? talking : laughter) = check;
    ASSERT_TRUE(talking && laughter);
    EXPECT_FALSE(talking->isChecked());
    EXPECT_TRUE(laughter->isChecked());

    // A click switches its profile; with none left enabled the hint says so.
    QTest::mouseClick(talking, Qt::LeftButton);
    EXPECT_TRUE(monitor->profiles().profiles().front().isEnabled);
    // The checks are fetched again after each click, since the rows are rebuilt when a profile
    // changes.
    shown = checks();
    for (CheckBoxRow* check : shown)
        if (check->text() == "Laughter") QTest::mouseClick(check, Qt::LeftButton);
    shown = checks();
    for (CheckBoxRow* check : shown)
        if (check->text() == "Talking") QTest::mouseClick(check, Qt::LeftButton);
    // Both profiles now end disabled, and the hint falls back to saying no profile is enabled.
    for (const TrainedProfile& p : monitor->profiles().profiles()) EXPECT_FALSE(p.isEnabled) << p.name;
    EXPECT_EQ(column->hintLine(), "no profile enabled");

    // Leaving trained mode hides the profile checks.
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    EXPECT_FALSE(column->profileChecks()->isVisible());
}

TEST_F(ScopeViewTest, TestTheSignCallsTheService) {
    show();
    // One click on the test button must call the service exactly once.
    QTest::mouseClick(view->testButton(), Qt::LeftButton);
    EXPECT_EQ(tests, 1);
}

}  // namespace
}  // namespace hushnow

namespace hushnow {
namespace {

// The level and spectrum graphs paint the view's background under
// themselves, so nothing behind them is repainted at every frame: the view
// must look the same as with graphs drawn over that background, in a light
// and a dark palette.
TEST_F(ScopeViewTest, GraphsPaintingTheirUnderlayLookTheSameAsOverTheBackground) {
    show();
    monitor->start();
    // Forty frames at -50 ± 20 dB give the graphs a varied trace to draw.
    for (int i = 0; i < 40; ++i) hear(-50 + 20 * std::sin(i * 0.4));
    view->refreshGraphs();
    auto* level = view->findChild<LevelScopeGraph*>();
    auto* spectrum = view->findChild<SpectrumGraph*>();
    ASSERT_TRUE(level && spectrum);
    // Both graphs switch together, so the two grabs differ only in who paints the background.
    auto setUnderlay = [&](bool paints) {
        level->setPaintsUnderlay(paints);
        spectrum->setPaintsUnderlay(paints);
    };
    // A light and a dark window colour.
    for (const QColor window : {QColor(236, 236, 236), QColor(30, 30, 32)}) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, window);
        view->setPalette(palette);
        setUnderlay(true);
        // Both grabs are converted to one format, so their pixels compare channel by channel.
        const QImage opaque = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        setUnderlay(false);
        const QImage over = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(opaque.size(), over.size());
        int worst = 0;
        // The worst red, green or blue difference over the whole view.
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x) {
                const QRgb a = opaque.pixel(x, y), b = over.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // Blending the card over the background in one step or two rounds differently.
        EXPECT_LE(worst, 2) << "window " << window.name().toStdString();
    }
}

// The status bar's readouts and meters paint the window's background under
// themselves (so their refreshes repaint nothing behind them): the bar must
// look as when its containers painted that background, in a light and a
// dark palette, listening to a loud room.
TEST_F(ScopeViewTest, TheStatusBarsLiveReadoutsOwnBackgroundIsTheWindows) {
    show();
    monitor->start();
    // A loud -12 dB room fills the readouts and meters.
    hear(-12);
    ScopeStatusBar& bar = *view->statusBar();
    bar.refresh();
    std::vector<QWidget*> live;
    // The widgets marked opaque-paint are the ones that paint their own background; there must be
    // at least eight.
    for (QWidget* w : bar.findChildren<QWidget*>())
        if (w->testAttribute(Qt::WA_OpaquePaintEvent)) live.push_back(w);
    ASSERT_GE(live.size(), 8U);
    QPalette dark = view->palette();
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    for (const QPalette& palette : {view->palette(), dark}) {
        view->setPalette(palette);
        const QImage own = view->grab().toImage();
        // Clearing the attribute lets the containers' background show behind the same widgets, for
        // comparison.
        for (QWidget* w : live) w->setAttribute(Qt::WA_OpaquePaintEvent, false);
        const QImage behind = view->grab().toImage();
        // The attribute is restored before the next palette, so both palettes test the widgets as
        // they ship.
        for (QWidget* w : live) w->setAttribute(Qt::WA_OpaquePaintEvent, true);
        ASSERT_EQ(own.size(), behind.size());
        // Painting the background themselves may differ from the containers' background by at most
        // 2.
        EXPECT_LE(test::largestDifference(own, behind), 2);
    }
}

}  // namespace
}  // namespace hushnow
