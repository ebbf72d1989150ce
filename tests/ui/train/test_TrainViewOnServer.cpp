// A profile recorded in the Train view plays back through the output
// device of the shared private sound server.
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "app/ui/train/ProfileRow.h"
#include "app/ui/train/SavedProfilesBlock.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/SignalLevel.h"
#include "tests/support/TapRecorder.h"
#include "tests/ui/train/TrainViewFixture.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace hushnow {
namespace {

class TrainViewOnServer : public test::TrainViewTest {
public:
    // The server's default sink, "speakers".
    std::unique_ptr<PlaybackEngine> makePlaybackEngine() override { return std::make_unique<PulsePlaybackEngine>(); }

    void TearDown() override {
        speakers.stop();
        test::TrainViewTest::TearDown();
    }

    PulseCaptureEngine speakers;
    test::TapRecorder heard;
};

TEST_F(TrainViewOnServer, ARecordedProfilePlaysOnTheSpeakers) {
    ASSERT_EQ(speakers.setInputDevice(test::pulseDeviceId("speakers.monitor")), 0);
    speakers.installTap(512, heard.tap());
    ASSERT_EQ(speakers.start(), std::nullopt);

    showView();
    listenInQuietRoom();
    ASSERT_TRUE(record("Whistle").has_value());  // about a second of a 1 kHz sine at 0.5
    ASSERT_EQ(view->savedProfiles()->rows().size(), 1u);
    QToolButton* play = view->savedProfiles()->rows().front()->playButton();
    ASSERT_TRUE(play->isVisible());

    click(play);
    EXPECT_TRUE(output->isPlaying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !output->isPlaying(); }, 15000));
    // Until the end of the sound has reached the monitor.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<float> left = heard.channel(0);
            std::size_t last = left.size();
            while (last > 0 && std::fabs(left[last - 1]) <= 0.05f) --last;
            return last > 0 && left.size() > last + 9600;
        },
        15000));

    const std::vector<float> left = heard.channel(0);
    std::size_t begin = 0;
    while (begin < left.size() && std::fabs(left[begin]) <= 0.05f) ++begin;
    std::size_t end = left.size();
    while (end > begin && std::fabs(left[end - 1]) <= 0.05f) --end;
    const double seconds = double(end - begin) / rate;
    EXPECT_NEAR(seconds, 20.0 * framesPerTick / rate, 0.15);
    EXPECT_NEAR(test::rmsDb(left.data() + begin + 4800, 24000), test::sineRmsDb(0.5), 1.0);
}

}  // namespace
}  // namespace hushnow
