// The spectrum sheet on its own: the circuit's modes and the controls only
// custom has, the slope, the response it previews while nothing runs, and
// closing with Done or Return.
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/EnumSegments.h"
#include "app/ui/controls/SegmentedPicker.h"
#include "app/ui/graphs/SpectrumGraph.h"
#include "app/ui/sheets/CornerPosts.h"
#include "app/ui/sheets/SidechainCorners.h"
#include "app/ui/sheets/SpectrumSheet.h"
#include "dsp/DetectionFilter.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/StubCaptureEngine.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace hushnow {
namespace {

// Builds, in a temporary home, the settings file, a monitor over a stub capture engine, and the
// sheet over both. All of it is fresh for every test, and the monitor is not running until a test
// starts it.
class SpectrumSheetTest : public TemporaryXdgHome {
public:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
        // Settings are made first because the monitor is built over *settings, and the sheet is
        // built over both *settings and *monitor.
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, devices, clock, filePath("profiles"));
        sheet = std::make_unique<SpectrumSheet>(*settings, *monitor);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp. The sheet goes before the monitor and
        // settings it was built from, and all three go before the temporary home is removed.
        sheet.reset();
        monitor.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }
    void show() {
        sheet->show();
        // The window must be exposed before clicks and isVisible checks mean anything. A failed
        // ASSERT here returns only from show, so the caller's later checks still run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }
    static void clickSegment(SegmentedPicker* picker, int index) {
        // Clicks the centre of the segment's rectangle, so the choice goes through the picker's
        // own mouse handling rather than setting its index directly.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->segmentRect(index).center().toPoint());
    }

    std::unique_ptr<Settings> settings;
    test::FakeAudioDeviceService devices;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    ManualClock clock{0};
    test::StubCaptureEngine::Shared engine;
    std::unique_ptr<AudioMonitor> monitor;
    std::unique_ptr<SpectrumSheet> sheet;
};

TEST_F(SpectrumSheetTest, TheCornersAndSlopeShowOnlyInCustom) {
    show();
    struct Case {
        DetectionFilterMode mode;
        bool custom;
    };
    // Each mode is chosen in turn on the same shown sheet. Custom is reached from voice and then
    // left for trained, which checks that the controls both appear and hide again.
    for (const Case& c : {Case{DetectionFilterMode::off, false}, Case{DetectionFilterMode::voice, false},
                          Case{DetectionFilterMode::custom, true}, Case{DetectionFilterMode::trained, false}}) {
        // Chosen on the sheet's own picker.
        clickSegment(sheet->modePicker(), segmentIndex(c.mode));
        EXPECT_EQ(settings->detectionFilterMode(), c.mode);
        EXPECT_EQ(sheet->modePicker()->currentIndex(), segmentIndex(c.mode));
        // The mode's raw value is streamed so a failure names the case that broke.
        EXPECT_EQ(sheet->customControls()->isVisible(), c.custom) << rawValue(c.mode);
        EXPECT_EQ(sheet->posts()->isVisible(), c.custom) << rawValue(c.mode);
    }
    // The posts lie over the whole graph.
    EXPECT_EQ(sheet->posts()->geometry(), sheet->graph()->rect());
}

TEST_F(SpectrumSheetTest, TheSlopePickerAndTheSettingAgree) {
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    show();
    // Indices 0 to 3 cover the four slopes, and each click must write the slope found at that
    // index of the sheet's table.
    for (int index = 0; index < 4; ++index) {
        clickSegment(sheet->slopePicker(), index);
        EXPECT_EQ(settings->sidechainSlope(), SpectrumSheet::slopes[index]);
    }
    struct Case {
        int slope;
        int index;
    };
    // This loop checks the other direction: each setting change must move the picker. The order
    // 48, 12, 36, 24 makes every step change the index, and the pairs show the table runs 12, 24,
    // 36, 48.
    for (const Case& c : {Case{48, 3}, Case{12, 0}, Case{36, 2}, Case{24, 1}}) {
        settings->setSidechainSlope(c.slope);
        EXPECT_EQ(sheet->slopePicker()->currentIndex(), c.index) << c.slope;
    }
}

// Stopped, there is no input rate: the sheet previews the filter at
// 48 kHz, from the settings, whatever the running detector holds.
TEST_F(SpectrumSheetTest, WhileStoppedTheResponseIsTheSettingsAt48kHz) {
    ASSERT_FALSE(monitor->status().isRunning());
    // With no input rate, sampleRate falls back to 48000.
    EXPECT_EQ(SpectrumSheet::sampleRate(*monitor), 48000);
    // The reference is taken once, before the loop, so the sheet must refresh the response this
    // reference names whenever settings change, not only when it is built.
    const SpectrumGraph::FilterResponse& response = sheet->graph()->filterResponse();
    ASSERT_TRUE(response);
    struct Case {
        DetectionFilterMode mode;
        double lowHz, highHz;
        int slope;
        double expectedLowHz, expectedHighHz;
    };
    // In voice the stored corners are ignored: 200 and 12000 are set, yet the curve must use 300
    // and 3500. The slope still decides the sections.
    for (const Case& c : {Case{DetectionFilterMode::custom, 200, 12000, 24, 200, 12000},
                          Case{DetectionFilterMode::custom, 1000, 2000, 48, 1000, 2000},
                          Case{DetectionFilterMode::voice, 200, 12000, 12, 300, 3500}}) {
        settings->setDetectionFilterMode(c.mode);
        settings->setSidechainHighpassHz(c.lowHz);
        settings->setSidechainLowpassHz(c.highHz);
        settings->setSidechainSlope(c.slope);
        // sectionsPerSide turns the slope into the section count the detection filter uses on each
        // side.
        const int sections = SidechainCorners::sectionsPerSide(c.slope);
        for (double hz : {50.0, 300.0, 1000.0, 3500.0, 15000.0, 20000.0}) {
            const double at48k = DetectionFilter::responseDb(hz, c.expectedLowHz, c.expectedHighHz, sections, 48000);
            // DOUBLE_EQ demands that the sheet evaluate the same responseDb at exactly 48000, not
            // a close fit.
            EXPECT_DOUBLE_EQ(response(hz), at48k) << rawValue(c.mode) << " at " << hz << " Hz";
        }
        // Near the top of the band a rate of 44.1 kHz would give another curve.
        EXPECT_NE(response(20000),
                  DetectionFilter::responseDb(20000, c.expectedLowHz, c.expectedHighHz, sections, 44100));
    }
}

// Three ways of closing are tried, each on a freshly shown sheet.
TEST_F(SpectrumSheetTest, DoneAndReturnCloseTheSheetAsAccepted) {
    struct Case {
        const char* name;
        void (*close)(SpectrumSheet&);
    };
    const Case cases[] = {
        {"Done",
         [](SpectrumSheet& s) {
             // Finds Done by its text among all push buttons and clicks each match.
             for (QPushButton* b : s.findChildren<QPushButton*>())
                 if (b->text() == "Done") QTest::mouseClick(b, Qt::LeftButton);
         }},
        {"Return", [](SpectrumSheet& s) { QTest::keyClick(&s, Qt::Key_Return); }},
        {"Return on the slope picker",
         [](SpectrumSheet& s) {
             // The focus sits on the slope picker, so Return has to reach the sheet's accept
             // rather than be taken by the picker.
             s.slopePicker()->setFocus();
             QTest::keyClick(s.slopePicker(), Qt::Key_Return);
         }},
    };
    // Custom mode shows the slope picker that the third case focuses.
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    for (const Case& c : cases) {
        // The sheet is shown again each round, since the previous case closed it.
        show();
        // The result is reset to Rejected so that Accepted can only come from this case's close.
        sheet->setResult(QDialog::Rejected);
        c.close(*sheet);
        EXPECT_FALSE(sheet->isVisible()) << c.name;
        EXPECT_EQ(sheet->result(), QDialog::Accepted) << c.name;
        EXPECT_FALSE(sheet->claim().isHeld()) << c.name << ": a closed sheet gives the spectrum back";
    }
}

}  // namespace
}  // namespace hushnow
