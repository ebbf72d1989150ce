/*
 * Exercises the PulseAudio capture engine against a test server that offers a source named
 * classmic and a sink named room. A tap recorder keeps every buffer the engine hands out, so the
 * tests can check buffer sizes, channel counts, sample rates and the captured level. The level
 * test writes a sine WAV and plays it into room with paplay while capturing classmic. It then
 * waits until enough of the tone has arrived before it stops. The tests call installTap, prepare
 * and start, and later call removeTap and stop.
 */
#include "app/platform/PulseCaptureEngine.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/SignalLevel.h"
#include "tests/support/TapRecorder.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TapRecorder;
using test::TestApplication;

// A stereo 48 kHz float WAV of a sine with the given peak.
std::string writeTone(const QTemporaryDir& folder, double frequencyHz, double peak, double seconds) {
    const std::string path = folder.filePath("tone.wav").toStdString();
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // For example, 4.0 s gives 192000 frames. Each frame pushes the same value twice, interleaving
    // identical left and right samples.
    const int frames = static_cast<int>(seconds * 48000);
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(peak * std::sin(2 * std::numbers::pi * frequencyHz * i / 48000.0));
        samples.push_back(value);
        samples.push_back(value);
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return path;
}

// The first frame where the signal is clearly there.
std::size_t onset(const std::vector<float>& samples, float threshold = 0.05f) {
    // Returns samples.size() when nothing exceeds the threshold, which callers read as not heard
    // yet.
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold) return i;
    return samples.size();
}

TEST(PulseCaptureEngine, KnowsTheInputFormatBeforeStarting) {
    PulseCaptureEngine engine;
    EXPECT_EQ(engine.inputFormat(), (AudioFormat{48000, 2}));  // the default source, classmic
    EXPECT_FALSE(engine.isRunning());
}

TEST(PulseCaptureEngine, RefusesIdsThatAreNoInput) {
    PulseCaptureEngine engine;
    // Id 0 is refused; the device service test requires that no real device uses id 0.
    EXPECT_NE(engine.setInputDevice(0), 0);
    EXPECT_NE(engine.setInputDevice(test::pulseDeviceId("room")), 0);  // a sink
    EXPECT_NE(engine.setInputDevice(0x7000'0000), 0);                  // no such source
    EXPECT_TRUE(engine.lastError());
    EXPECT_EQ(engine.setInputDevice(test::pulseDeviceId("classmic")), 0);
}

TEST(PulseCaptureEngine, CapturesASinePlayedIntoTheRoomAtItsLevel) {
    TestApplication::ensure();
    QTemporaryDir folder;
    const double peak = 0.5;
    const std::string tone = writeTone(folder, 1000, peak, 4.0);

    PulseCaptureEngine engine;
    ASSERT_EQ(engine.setInputDevice(test::pulseDeviceId("classmic")), 0);
    TapRecorder recorder;
    engine.installTap(512, recorder.tap());
    engine.prepare();
    ASSERT_EQ(engine.start(), std::nullopt);
    EXPECT_TRUE(engine.isRunning());

    QProcess player;
    player.start("paplay", {"--device=room", QString::fromStdString(tone)});
    ASSERT_TRUE(player.waitForStarted(5000));
    // Enough of the tone for a settled one-second window.
    const bool heard = TestApplication::waitFor(
        [&] {
            const auto left = recorder.channel(0);
            const std::size_t start = onset(left);
            // Needs an onset and more than 72000 frames (1.5 s) after it, so the quarter-second
            // skip and the one-second window below both fit.
            return start < left.size() && left.size() - start > 48000 * 3 / 2;
        },
        10s);
    // Cleanup runs before the assert, so a failed wait still stops capture and the player.
    engine.removeTap();
    engine.stop();
    player.kill();
    player.waitForFinished(5000);
    ASSERT_TRUE(heard) << "captured " << recorder.frames() << " frames";
    EXPECT_FALSE(engine.isRunning());

    // Every buffer matches the tap's 512-frame request, two channels and 48 kHz.
    for (int frames : recorder.frameCounts()) ASSERT_EQ(frames, 512);
    for (int channels : recorder.channelCounts()) ASSERT_EQ(channels, 2);
    for (double rate : recorder.sampleRates()) ASSERT_EQ(rate, 48000);
    for (int c = 0; c < 2; ++c) {
        const auto samples = recorder.channel(c);
        // The window of 48000 frames that follows is one second of settled tone, which must match
        // the sine's RMS within 0.5 dB.
        const std::size_t from = onset(samples) + 12000;  // a quarter second in
        EXPECT_NEAR(test::rmsDb(samples.data() + from, 48000), test::sineRmsDb(peak), 0.5) << "channel " << c;
    }
}

TEST(PulseCaptureEngine, StartsAgainAfterStopping) {
    PulseCaptureEngine engine;
    TapRecorder recorder;
    engine.installTap(256, recorder.tap());
    for (int round = 0; round < 3; ++round) {
        recorder.clear();
        ASSERT_EQ(engine.start(), std::nullopt) << round;
        EXPECT_EQ(engine.start(), std::nullopt);  // already running: nothing happens
        // Four calls show that data flows again in this round before it is stopped.
        ASSERT_TRUE(TestApplication::waitFor([&] { return recorder.calls() >= 4; }, 5s)) << round;
        EXPECT_EQ(engine.inputFormat(), (AudioFormat{48000, 2}));
        engine.stop();
        const std::size_t calls = recorder.calls();
        // Spins 50 ms after stop returns; no callback may arrive in that time.
        TestApplication::spin(50ms);
        EXPECT_EQ(recorder.calls(), calls) << "delivered after stop";
        for (int frames : recorder.frameCounts()) ASSERT_EQ(frames, 256);
    }
}

}  // namespace
}  // namespace hushnow
