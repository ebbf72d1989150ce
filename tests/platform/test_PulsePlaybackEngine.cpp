/*
 * Tests the PulseAudio playback engine by listening to what it plays. The fixture captures the
 * room sink's monitor source and waits until that capture is already delivering. It then points
 * the playback engine at room. Tests drive playback either through a render callback that fills
 * each buffer or by playing a recording written with AudioFileWriter. They compare the heard level
 * and duration, and count completion calls to check that each recording completes exactly once and
 * on the Qt main thread. TearDown stops the output before the listener.
 */
#include "app/platform/AudioFileWriter.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/SignalLevel.h"
#include "tests/support/TapRecorder.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TapRecorder;
using test::TestApplication;

// Returns samples.size() when nothing passes 0.02, which hearFor reads as not heard yet.
std::size_t onset(const std::vector<float>& samples, float threshold = 0.02f) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold) return i;
    return samples.size();
}

// A mono float recording of a sine, as the training workflow writes them.
std::string writeRecording(const QTemporaryDir& folder, const char* name, double sampleRate, double peak,
                           double seconds) {
    const std::string path = folder.filePath(name).toStdString();
    AudioFileWriter writer;
    EXPECT_EQ(writer.open(path, sampleRate), std::nullopt);
    // For example, 0.8 s at 44100 Hz gives 35280 mono frames.
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(peak * std::sin(2 * std::numbers::pi * 1000 * double(i) / sampleRate));
    EXPECT_EQ(writer.write(samples.data(), static_cast<std::int64_t>(frames)), std::nullopt);
    EXPECT_EQ(writer.finish(), std::nullopt);
    return path;
}

// Listens to what reaches the room.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication::ensure();
        // The monitor carries whatever is mixed into room.
        ASSERT_EQ(listener.setInputDevice(test::pulseDeviceId("room.monitor")), 0);
        listener.installTap(512, heard.tap());
        ASSERT_EQ(listener.start(), std::nullopt);
        // Listening for real before anything plays, so nothing is missed.
        ASSERT_TRUE(TestApplication::waitFor([&] { return heard.calls() >= 3; }, 5s));
        ASSERT_EQ(output.setOutputDevice(test::pulseDeviceId("room")), 0);
    }
    void TearDown() override {
        output.stop();
        listener.stop();
    }

    // The level of one channel over `seconds`, from a little after it began.
    double heardLevelDb(int channel, double seconds) {
        const auto samples = heard.channel(channel);
        // Skips 4800 frames (0.1 s at 48 kHz) past the onset. A capture too short for the window
        // returns -200 dB, which fails any level check.
        const std::size_t from = onset(samples) + 4800;
        if (from + std::size_t(seconds * 48000) > samples.size()) return -200;
        return test::rmsDb(samples.data() + from, std::size_t(seconds * 48000));
    }
    bool hearFor(double seconds) {
        return TestApplication::waitFor(
            [&] {
                const auto left = heard.channel(0);
                const std::size_t start = onset(left);
                // Needs the duration plus 0.15 s after onset, covering the 0.1 s skip with room to
                // spare; for example, 1.0 s needs more than 55200 frames.
                return start < left.size() && double(left.size() - start) > (seconds + 0.15) * 48000;
            },
            10s);
    }

    PulseCaptureEngine listener;
    TapRecorder heard;
    PulsePlaybackEngine output;
};

TEST_F(PlaybackTest, RendersTheCallbackIntoTheChosenDevice) {
    EXPECT_EQ(output.outputFormat(), (AudioFormat{48000, 2}));
    struct Tone {
        double phase = 0;
    } tone;
    // Writes a 1 kHz sine at 0.25 peak on the left and 0.125 on the right. The phase carries
    // across buffers so the tone stays continuous, and fmod keeps it in [0, 1).
    output.setRenderCallback([&tone](const AudioBufferView& buffer) {
        for (int i = 0; i < buffer.frameCount; ++i) {
            const auto value = static_cast<float>(std::sin(2 * std::numbers::pi * tone.phase));
            buffer.channels[0][i] = 0.25f * value;
            buffer.channels[1][i] = 0.125f * value;
            tone.phase = std::fmod(tone.phase + 1000.0 / buffer.sampleRate, 1.0);
        }
    });
    ASSERT_EQ(output.start(), std::nullopt);
    EXPECT_TRUE(output.isRunning());
    ASSERT_TRUE(hearFor(1.0));
    EXPECT_NEAR(heardLevelDb(0, 1.0), test::sineRmsDb(0.25), 0.5);
    EXPECT_NEAR(heardLevelDb(1, 1.0), test::sineRmsDb(0.125), 0.5);
    output.stop();
    EXPECT_FALSE(output.isRunning());
}

TEST_F(PlaybackTest, ARecordingPlaysAtItsOwnRateAndCompletesOnceOnTheMainThread) {
    QTemporaryDir folder;
    // A 44.1 kHz file heard through a 48 kHz device; 0.8 s measured at 48 kHz shows that it played
    // at its own rate.
    const std::string file = writeRecording(folder, "take.caf", 44100, 0.3, 0.8);
    int completions = 0;
    bool onMainThread = false;
    ASSERT_EQ(output.playRecording(file,
                                   [&] {
                                       ++completions;
                                       onMainThread = QThread::currentThread() == qApp->thread();
                                   }),
              std::nullopt);
    ASSERT_TRUE(TestApplication::waitFor([&] { return completions > 0; }, 10s));
    EXPECT_TRUE(onMainThread);
    // The extra spin catches any second completion.
    TestApplication::spin(300ms);
    EXPECT_EQ(completions, 1);

    // Played whole, not cut short, at the file's level (mono on both sides).
    const auto left = heard.channel(0);
    const std::size_t start = onset(left);
    ASSERT_LT(start, left.size());
    EXPECT_NEAR(heardLevelDb(0, 0.6), test::sineRmsDb(0.3), 0.5);
    EXPECT_NEAR(heardLevelDb(1, 0.6), test::sineRmsDb(0.3), 0.5);
    // Trims trailing near-silence to find where the tone ended.
    std::size_t end = left.size();
    while (end > start && std::fabs(left[end - 1]) <= 0.02f) --end;
    // The monitor may miss up to one sink latency (a few milliseconds) of the
    // start: when a stream joins, the sink mixes it into audio it had
    // rendered ahead and already passed to its monitor.
    EXPECT_NEAR(double(end - start) / 48000, 0.8, 0.025);
}

TEST_F(PlaybackTest, StoppingOrReplacingARecordingCompletesItOnce) {
    QTemporaryDir folder;
    const std::string longOne = writeRecording(folder, "long.caf", 48000, 0.3, 5.0);
    const std::string shortOne = writeRecording(folder, "short.caf", 22050, 0.3, 0.3);
    int first = 0;
    int second = 0;
    int third = 0;

    ASSERT_EQ(output.playRecording(longOne, [&] { ++first; }), std::nullopt);
    // The long recording plays for 200 ms before it is stopped.
    TestApplication::spin(200ms);
    output.stopRecording();
    ASSERT_TRUE(TestApplication::waitFor([&] { return first > 0; }, 2s));

    ASSERT_EQ(output.playRecording(longOne, [&] { ++second; }), std::nullopt);
    TestApplication::spin(200ms);
    EXPECT_EQ(second, 0);
    ASSERT_EQ(output.playRecording(shortOne, [&] { ++third; }), std::nullopt);  // ends the one before
    ASSERT_TRUE(TestApplication::waitFor([&] { return second > 0 && third > 0; }, 5s));

    output.stopRecording();  // nothing is playing any more
    TestApplication::spin(300ms);
    // Stopping, replacing and stopping with nothing playing each left one completion per handler.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
}

TEST_F(PlaybackTest, AnUnreadableRecordingIsAnErrorAndNeverCompletes) {
    int completions = 0;
    const auto error = output.playRecording("/nonexistent/take.caf", [&] { ++completions; });
    ASSERT_TRUE(error);
    // The error names the path that could not be read.
    EXPECT_NE(error->find("/nonexistent/take.caf"), std::string::npos) << *error;
    TestApplication::spin(100ms);
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace hushnow
