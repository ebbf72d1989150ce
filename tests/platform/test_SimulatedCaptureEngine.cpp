#include "app/platform/AudioPlatform.h"
#include "app/platform/SimulatedCaptureEngine.h"
#include "tests/support/TapRecorder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TapRecorder;

// One shape for the parameterised test: channels, the engine's buffer size, the rate and the total
// length in frames.
struct GeneratedCase {
    int channelCount;
    int bufferFrames;
    double sampleRate;
    int totalFrames;
};

class SimulatedSignal : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(SimulatedSignal, DeliversTheWholeSignalInBuffersOfTheChosenSize) {
    const GeneratedCase& c = GetParam();
    GeneratedSignal signal;
    signal.frequencyHz = 1000;
    signal.levelDb = -6;
    signal.sampleRate = c.sampleRate;
    signal.channelCount = c.channelCount;
    // Derived from frames so that exactly totalFrames come out; for example, 10000 / 44100 s.
    signal.durationSeconds = c.totalFrames / c.sampleRate;
    SimulatedCaptureEngine engine(SimulatedInput::signal(signal),
                                  {SimulatedPacing::asFastAsConsumed, false, c.bufferFrames});
    EXPECT_EQ(engine.inputFormat(), (AudioFormat{c.sampleRate, c.channelCount}));

    TapRecorder recorder;
    engine.installTap(512, recorder.tap());
    ASSERT_EQ(engine.start(), std::nullopt);
    ASSERT_TRUE(engine.waitUntilFinished(10s));
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.framesDelivered(), c.totalFrames);

    const std::size_t calls = recorder.calls();
    ASSERT_GT(calls, 0u);
    const std::vector<int> frameCounts = recorder.frameCounts();
    for (std::size_t i = 0; i + 1 < calls; ++i) EXPECT_EQ(frameCounts[i], c.bufferFrames) << i;
    // The last buffer holds the remainder, or a full buffer when the length divides evenly. For
    // example, 10000 frames in 300-frame buffers give (9999 % 300) + 1 = 100, and 5120 frames in
    // 1024-frame buffers give 1024.
    EXPECT_EQ(frameCounts.back(), (c.totalFrames - 1) % c.bufferFrames + 1);
    EXPECT_EQ(recorder.channelCounts(), std::vector<int>(calls, c.channelCount));
    EXPECT_EQ(recorder.sampleRates(), std::vector<double>(calls, c.sampleRate));
    // One continuous sine on every channel, across buffer boundaries.
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    for (int ch = 0; ch < c.channelCount; ++ch) {
        const std::vector<float> samples = recorder.channel(ch);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(c.totalFrames));
        // Checks every 37th frame against the sine computed from the absolute index, so a phase
        // reset at any buffer boundary would show up.
        for (int i = 0; i < c.totalFrames; i += 37) {
            const double expected = amplitude * std::sin(2 * std::numbers::pi * 1000 * i / c.sampleRate);
            ASSERT_NEAR(samples[static_cast<std::size_t>(i)], expected, 1e-5) << "channel " << ch << " frame " << i;
        }
    }
}

// Covers mono audio, an uneven buffer size, a length that is a multiple of the buffer, and a
// signal shorter than one buffer.
INSTANTIATE_TEST_SUITE_P(Shapes, SimulatedSignal,
                         ::testing::Values(GeneratedCase{1, 512, 48000, 48000}, GeneratedCase{2, 300, 44100, 10000},
                                           GeneratedCase{6, 1024, 48000, 1024 * 5},
                                           GeneratedCase{2, 4096, 16000, 100}));

class SimulatedFile : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // A 16-bit stereo WAV: left counts up, right counts down.
    std::string writeRampWav(int frames, int sampleRate) {
        const std::string path = folder.filePath("ramp.wav").toStdString();
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<short> samples;
        for (int i = 0; i < frames; ++i) {
            // Frame i holds i on the left and -i on the right, which read back as i / 32768 and -i
            // / 32768.
            samples.push_back(static_cast<short>(i));
            samples.push_back(static_cast<short>(-i));
        }
        sf_writef_short(file, samples.data(), frames);
        sf_close(file);
        return path;
    }
};

TEST_F(SimulatedFile, DeliversTheFileOnceWhenNotLooping) {
    const std::string path = writeRampWav(1000, 22050);
    SimulatedCaptureEngine engine(SimulatedInput::soundFile(path), {SimulatedPacing::asFastAsConsumed, false, 0});
    EXPECT_EQ(engine.inputFormat(), (AudioFormat{22050, 2}));

    TapRecorder recorder;
    engine.installTap(256, recorder.tap());  // no size of its own: the tap's request
    ASSERT_EQ(engine.start(), std::nullopt);
    ASSERT_TRUE(engine.waitUntilFinished(10s));
    // 1000 frames in 256-frame buffers give three full buffers and 232 left over.
    EXPECT_EQ(recorder.frameCounts(), (std::vector<int>{256, 256, 256, 232}));
    const std::vector<float> left = recorder.channel(0);
    const std::vector<float> right = recorder.channel(1);
    ASSERT_EQ(left.size(), 1000u);
    ASSERT_EQ(right.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(left[static_cast<std::size_t>(i)], float(i) / 32768.0f) << i;
        ASSERT_EQ(right[static_cast<std::size_t>(i)], float(-i) / 32768.0f) << i;
    }

    // It ran out; a new start plays it again from the beginning.
    ASSERT_EQ(engine.start(), std::nullopt);
    ASSERT_TRUE(engine.waitUntilFinished(10s));
    // framesDelivered counts from the new start: 1000, not 2000.
    EXPECT_EQ(engine.framesDelivered(), 1000);
    const std::vector<float> again = recorder.channel(0);
    ASSERT_EQ(again.size(), 2000u);
    // The second pass begins at the ramp's first value, 0.
    EXPECT_EQ(again[1000], 0.0f);
}

TEST_F(SimulatedFile, LoopsSeamlesslyUntilStopped) {
    const std::string path = writeRampWav(1000, 48000);
    SimulatedCaptureEngine engine(SimulatedInput::soundFile(path), {SimulatedPacing::asFastAsConsumed, true, 384});
    TapRecorder recorder;
    engine.installTap(512, recorder.tap());
    ASSERT_EQ(engine.start(), std::nullopt);
    while (engine.framesDelivered() < 5000) std::this_thread::sleep_for(1ms);
    engine.removeTap();
    const std::size_t callsAfterRemoval = recorder.calls();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(recorder.calls(), callsAfterRemoval);  // the removed tap is not called again
    // Removing the tap does not stop the engine.
    EXPECT_TRUE(engine.isRunning());
    engine.stop();
    EXPECT_FALSE(engine.isRunning());

    const std::vector<float> left = recorder.channel(0);
    ASSERT_GE(left.size(), 3000u);
    // Frame i holds i mod 1000, so the ramp restarts at each loop with no gap or repeat.
    for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], float(i % 1000) / 32768.0f) << i;
    // 1000 is not a multiple of 384, so buffers span loop boundaries yet still hold 384 frames.
    for (int frames : recorder.frameCounts()) EXPECT_EQ(frames, 384);
}

TEST_F(SimulatedFile, TheAudioFileSwitchPlaysTheFileAsTheMicrophoneLooping) {
    const std::string path = writeRampWav(100, 8000);
    auto engine = AudioPlatform::makeCaptureEngine(path);
    EXPECT_EQ(engine->inputFormat(), (AudioFormat{8000, 2}));
    TapRecorder recorder;
    engine->installTap(64, recorder.tap());
    ASSERT_EQ(engine->start(), std::nullopt);
    // 100 frames at 8 kHz last 12.5 ms: well within a second it has come round.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (recorder.frames() < 256 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    engine->stop();
    const std::vector<float> left = recorder.channel(0);
    ASSERT_GE(left.size(), 256u);
    // Frame 150 is frame 50 of the second pass through the 100-frame file.
    EXPECT_EQ(left[150], float(50) / 32768.0f);
    for (int frames : recorder.frameCounts()) EXPECT_EQ(frames, 64);
}

TEST(SimulatedCapture, PacedDeliveryKeepsToTheClock) {
    GeneratedSignal signal;
    signal.sampleRate = 48000;
    signal.channelCount = 2;
    // Real-time pacing and looping, with 480-frame buffers (10 ms at 48 kHz).
    SimulatedCaptureEngine engine(SimulatedInput::signal(signal), {SimulatedPacing::realTime, true, 480});
    TapRecorder recorder;
    engine.installTap(512, recorder.tap());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(engine.start(), std::nullopt);
    std::this_thread::sleep_for(300ms);
    const std::int64_t delivered = engine.framesDelivered();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine.stop();
    // Never ahead of the clock by more than the first buffer; an
    // unpaced source would have delivered millions of frames by now.
    EXPECT_LE(delivered, std::llround(elapsed * 48000) + 480);
    // At least one buffer arrived within the 300 ms.
    EXPECT_GE(delivered, 480);
}

TEST(SimulatedCapture, AnUnreadableFileFailsToStartWithTheReason) {
    SimulatedCaptureEngine engine(SimulatedInput::soundFile("/nonexistent/speech.wav"));
    // The failure is known at construction: the format is unusable, and lastError already names
    // the file.
    EXPECT_FALSE(engine.inputFormat().isUsable());
    ASSERT_TRUE(engine.lastError());
    EXPECT_NE(engine.lastError()->find("/nonexistent/speech.wav"), std::string::npos);
    const auto error = engine.start();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("/nonexistent/speech.wav"), std::string::npos) << *error;
    EXPECT_FALSE(engine.isRunning());
}

TEST(SimulatedCapture, AcceptsAnyDeviceChoice) {
    SimulatedCaptureEngine engine(SimulatedInput::signal({}));
    // Any id is accepted with 0, and a default GeneratedSignal gives 48 kHz mono.
    EXPECT_EQ(engine.setInputDevice(12345), 0);
    EXPECT_EQ(engine.inputFormat(), (AudioFormat{48000, 1}));
}

}  // namespace
}  // namespace hushnow
