#include "app/audio/AudioOutput.h"
#include "app/platform/AudioFileWriter.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/SignalLevel.h"
#include "tests/support/TapRecorder.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TapRecorder;
using test::TestApplication;

constexpr double rate = 48000;

// The first sample louder than the threshold, and the one after the last.
std::pair<std::size_t, std::size_t> soundingSpan(const std::vector<float>& samples, float threshold = 0.02f) {
    std::size_t begin = 0;
    while (begin < samples.size() && std::fabs(samples[begin]) <= threshold) ++begin;
    std::size_t end = samples.size();
    while (end > begin && std::fabs(samples[end - 1]) <= threshold) --end;
    return {begin, end};
}

std::vector<float> sine(double frequency, double peak, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(peak * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    return samples;
}

// An AudioOutput on the real engine of the shared private server, routed to
// one sink by its uid, and a recorder on that sink's monitor.
class AudioOutputOnServer : public ::testing::Test {
protected:
    void listenTo(const char* sink) {
        TestApplication::ensure();
        ASSERT_EQ(listener.setInputDevice(test::pulseDeviceId(std::string(sink) + ".monitor")), 0);
        listener.installTap(512, heard.tap());
        ASSERT_EQ(listener.start(), std::nullopt);
        output.selectOutputDevice(QString::fromUtf8(sink));
    }
    void TearDown() override {
        output.stop();
        listener.stop();
    }
    // Waits until the channel has been quiet for a while after sounding.
    bool hearSoundEnd() {
        return TestApplication::waitFor(
            [&] {
                const auto left = heard.channel(0);
                const auto [begin, end] = soundingSpan(left);
                return end > begin && left.size() > end + std::size_t(0.3 * rate);
            },
            10s);
    }

    // A null sink can take a second or two to start pulling a new stream;
    // an audition heard and silenced first makes sure the output is flowing
    // before a test times what it hears.
    bool primeOutput() {
        output.audition(200, -40, ToneShape::sine);
        if (!output.isStarted()) return false;
        if (!TestApplication::waitFor(
                [&] {
                    const auto [begin, end] = soundingSpan(heard.channel(0));
                    return end > begin;
                },
                10s))
            return false;
        output.silence();
        const bool quiet = hearSoundEnd();
        heard.clear();
        return quiet && output.sampleRate() == rate;
    }

    PulseCaptureEngine listener;
    TapRecorder heard;
    AudioOutput output{std::make_unique<PulsePlaybackEngine>()};
};

TEST_F(AudioOutputOnServer, TheTestToneIsHeardInTheRoomForAboutItsTime) {
    listenTo("room");
    ASSERT_TRUE(primeOutput());
    output.testTone();
    ASSERT_TRUE(hearSoundEnd());
    EXPECT_FALSE(output.isAuditioning());

    const auto left = heard.channel(0);
    const auto right = heard.channel(1);
    const auto [begin, end] = soundingSpan(left);
    const double seconds = double(end - begin) / rate;
    EXPECT_GT(seconds, 0.5);  // 0.6 s, give or take the server's scheduling
    EXPECT_LT(seconds, 1.5);
    // The middle of it: a 0.15 sine on both sides.
    const std::size_t from = begin + std::size_t(0.1 * rate);
    const std::size_t count = std::size_t(0.3 * rate);
    EXPECT_NEAR(test::rmsDb(left.data() + from, count), test::sineRmsDb(0.15), 0.3);
    EXPECT_NEAR(test::rmsDb(right.data() + from, count), test::sineRmsDb(0.15), 0.3);
}

TEST_F(AudioOutputOnServer, PassThroughPlaysTheRingOnTheChosenSinkOnly) {
    TapRecorder room;
    PulseCaptureEngine roomListener;
    ASSERT_EQ(roomListener.setInputDevice(test::pulseDeviceId("room.monitor")), 0);
    roomListener.installTap(512, room.tap());
    ASSERT_EQ(roomListener.start(), std::nullopt);

    listenTo("speakers");
    output.startIfNeeded();
    ASSERT_TRUE(output.isStarted());
    const auto signal = sine(440, 0.3, 1.5);
    output.setPassingThrough(true);
    // Fed as the capture side feeds it, a block at a time near the target
    // fill: a whole backlog at once would be dropped as a stall's.
    PassthroughRing& ring = output.ring();
    const int block = 2048;
    for (std::size_t at = 0; at < signal.size(); at += block) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ring.availableFrames() < ring.targetFill(); }, 5000));
        const int frames = static_cast<int>(std::min<std::size_t>(block, signal.size() - at));
        ring.write(signal.data() + at, frames);
    }
    ASSERT_TRUE(hearSoundEnd());

    const auto left = heard.channel(0);
    const auto [begin, end] = soundingSpan(left);
    ASSERT_NEAR(double(end - begin) / rate, 1.5, 0.1);
    const std::size_t from = begin + std::size_t(0.2 * rate);
    EXPECT_NEAR(test::rmsDb(left.data() + from, std::size_t(rate)), test::sineRmsDb(0.3), 0.3);
    EXPECT_NEAR(test::rmsDb(heard.channel(1).data() + from, std::size_t(rate)), test::sineRmsDb(0.3), 0.3);

    roomListener.stop();
    EXPECT_LT(test::rmsDb(room.channel(0)), -100);  // nothing went back into the room
}

TEST_F(AudioOutputOnServer, ARecordingPlaysAndEndsPlaying) {
    listenTo("room");
    QTemporaryDir folder;
    const std::string path = folder.filePath("take.caf").toStdString();
    {
        AudioFileWriter writer;
        const auto samples = sine(500, 0.2, 0.5);
        ASSERT_EQ(writer.open(path, rate), std::nullopt);
        ASSERT_EQ(writer.write(samples.data(), static_cast<std::int64_t>(samples.size())), std::nullopt);
        ASSERT_EQ(writer.finish(), std::nullopt);
    }
    output.play(QString::fromStdString(path));
    EXPECT_TRUE(output.isPlaying());
    ASSERT_TRUE(TestApplication::waitFor([&] { return !output.isPlaying(); }, 10s));
    ASSERT_TRUE(hearSoundEnd());
    const auto left = heard.channel(0);
    const auto [begin, end] = soundingSpan(left);
    EXPECT_NEAR(double(end - begin) / rate, 0.5, 0.02);
}

}  // namespace
}  // namespace hushnow
