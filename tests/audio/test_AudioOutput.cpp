#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/AppPaths.h"
#include "app/platform/AudioFileWriter.h"
#include "doubles/FakePlaybackEngine.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/TestApplication.h"

#include <optional>
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::FakePlaybackEngine;
using test::TestApplication;

// Two channels of `frames` frames, filled with a value that no render
// leaves in place by accident.
struct StereoBuffer {
    explicit StereoBuffer(int frames, float fill = 0.5f)
        : left(static_cast<std::size_t>(frames), fill), right(static_cast<std::size_t>(frames), fill) {}
    AudioBufferView view(double sampleRate = 48000) {
        channels = {left.data(), right.data()};
        return AudioBufferView{channels.data(), 2, static_cast<int>(left.size()), sampleRate};
    }
    std::vector<float> left, right;
    std::array<float*, 2> channels{};
};

// An AudioOutput on a fake engine, with the diagnostics log in a temporary
// folder and two output devices ("desk" and "hall") and an input.
class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication::ensure();
        folders.emplace(home.path(), test::ScopedXdgHome::Folders::stateOnly);
        devices.records = {
            {11, "mic", "Mic", 1, 0},
            {21, "desk", "Desk speakers", 0, 2},
            {22, "hall", "Hall speakers", 0, 2},
        };
        engine.outputDevices = {21};  // "hall" is listed but the engine refuses it
        output = std::make_unique<AudioOutput>(std::make_unique<FakePlaybackEngine>(engine), devices);
    }
    void TearDown() override {
        output.reset();
        folders.reset();
    }

    QString log() const {
        QFile file(AppPaths::logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Pulls the tone generator for `frames` frames; the left channel.
    std::vector<float> renderTone(int frames) {
        StereoBuffer buffer(frames);
        output->render(buffer.view());
        EXPECT_EQ(buffer.left, buffer.right);
        return buffer.left;
    }
    std::string writeRecording(const char* name) {
        const std::string path = home.filePath(name).toStdString();
        AudioFileWriter writer;
        const std::vector<float> samples(4800, 0.1f);
        EXPECT_EQ(writer.open(path, 48000), std::nullopt);
        EXPECT_EQ(writer.write(samples.data(), 4800), std::nullopt);
        EXPECT_EQ(writer.finish(), std::nullopt);
        return path;
    }

    QTemporaryDir home;
    std::optional<test::ScopedXdgHome> folders;
    test::FakeAudioDeviceService devices;
    FakePlaybackEngine::Shared engine;
    std::unique_ptr<AudioOutput> output;
};

TEST_F(AudioOutputTest, StartsOnceAtTheDeviceRateAndLogsIt) {
    engine.format = {44100, 2};
    EXPECT_FALSE(output->isStarted());
    EXPECT_EQ(engine.starts, 0);  // nothing starts on construction
    output->startIfNeeded();
    output->startIfNeeded();
    EXPECT_TRUE(output->isStarted());
    EXPECT_EQ(engine.starts, 1);
    EXPECT_EQ(output->sampleRate(), 44100);
    EXPECT_TRUE(log().contains("output engine started at 44100 Hz, 2 ch"));
}

TEST_F(AudioOutputTest, AnUnreadableFormatFallsBackTo48kHz) {
    engine.format = {};
    output->startIfNeeded();
    EXPECT_EQ(output->sampleRate(), 48000);
}

TEST_F(AudioOutputTest, AFailedStartIsLoggedAndTriedAgainByTheNextTone) {
    engine.startError = "Connection refused";
    output->audition(1000, -20, ToneShape::sine);
    EXPECT_FALSE(output->isStarted());
    EXPECT_TRUE(log().contains("output engine failed: Connection refused"));
    EXPECT_TRUE(output->isAuditioning());  // the tone is still meant to sound

    engine.startError.reset();
    output->testTone();
    EXPECT_TRUE(output->isStarted());
    EXPECT_EQ(engine.starts, 2);
}

TEST_F(AudioOutputTest, AnEngineThatStopsOnItsOwnIsLoggedAndRestartedWhenNeeded) {
    output->startIfNeeded();
    ASSERT_TRUE(engine.failure);
    engine.failure("Lost the connection to the sound server (Connection terminated)");
    EXPECT_FALSE(output->isStarted());
    EXPECT_TRUE(log().contains("output engine failed: Lost the connection to the sound server"));
    output->audition(500, -10, ToneShape::square);
    EXPECT_TRUE(output->isStarted());
    EXPECT_EQ(engine.starts, 2);
}

TEST_F(AudioOutputTest, AuditionLimitsFrequencyAndMapsTheLevelToAmplitude) {
    struct Case {
        double frequency, levelDb;
        double targetFrequency, targetAmplitude;
    };
    const Case cases[] = {
        {10, -90, 20, 0.02},      // below both ranges
        {30000, 0, 18000, 0.24},  // above both
        {1000, -40, 1000, 0.13},  // halfway up the level range
        {440, -80, 440, 0.02},    // the bottom of the range is silence's level
        {440, 12, 440, 0.24},     // louder than full scale stays at the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.levelDb << " dB");
        output->audition(c.frequency, c.levelDb, ToneShape::triangle);
        EXPECT_DOUBLE_EQ(output->targetFrequency(), c.targetFrequency);
        EXPECT_NEAR(output->targetAmplitude(), c.targetAmplitude, 1e-12);
        EXPECT_EQ(output->shape(), ToneShape::triangle);
    }
    EXPECT_TRUE(output->isStarted());
    EXPECT_EQ(engine.starts, 1);
}

TEST_F(AudioOutputTest, AuditionAnnouncesAuditioningOnceAndSilenceEndsIt) {
    QSignalSpy changes(output.get(), &AudioOutput::isAuditioningChanged);
    output->audition(300, -30, ToneShape::sine);
    output->audition(400, -30, ToneShape::sine);
    EXPECT_TRUE(output->isAuditioning());
    ASSERT_EQ(changes.count(), 1);
    output->silence();
    EXPECT_FALSE(output->isAuditioning());
    EXPECT_EQ(output->targetAmplitude(), 0);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AudioOutputTest, NotANumberNeverReachesTheGlides) {
    output->audition(700, -40, ToneShape::sine);
    output->audition(std::nan(""), std::nan(""), ToneShape::sine);
    EXPECT_EQ(output->targetFrequency(), 700);
    EXPECT_EQ(output->targetAmplitude(), 0.02);
    const auto samples = renderTone(512);
    for (float s : samples) ASSERT_TRUE(std::isfinite(s));
}

TEST_F(AudioOutputTest, TheTestToneRisesAndFadesAfterItsTime) {
    output->testTone();
    EXPECT_TRUE(output->isAuditioning());
    EXPECT_EQ(output->shape(), ToneShape::sine);
    EXPECT_EQ(output->targetFrequency(), 1000);
    EXPECT_EQ(output->targetAmplitude(), 0.15);

    renderTone(9600);  // 0.2 s: both glides have settled
    EXPECT_NEAR(output->currentAmplitude(), 0.15, 1e-6);
    EXPECT_NEAR(output->currentFrequency(), 1000, 1e-3);
    const auto tone = renderTone(4800);
    float peak = 0;
    for (float s : tone) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.15, 0.001);

    TestApplication::spin(300ms);
    EXPECT_TRUE(output->isAuditioning());  // 0.6 s have not passed
    ASSERT_TRUE(TestApplication::waitFor([&] { return !output->isAuditioning(); }, 3s));
    EXPECT_EQ(output->targetAmplitude(), 0);
    renderTone(48000);
    EXPECT_LT(output->currentAmplitude(), 1e-6);
    const auto faded = renderTone(512);
    for (float s : faded) ASSERT_LT(std::fabs(s), 1e-6f);
}

TEST_F(AudioOutputTest, TheTestToneEndsQuietlyWhenTheOutputIsGone) {
    output->testTone();
    output.reset();
    TestApplication::spin(800ms);  // the pending end must not touch the dead object
}

TEST_F(AudioOutputTest, AFrequencyJumpGlidesWithoutAPhaseJump) {
    // Settle at 440 Hz and full level first.
    output->audition(440, 0, ToneShape::sine);
    renderTone(48000);
    ASSERT_EQ(output->currentFrequency(), 440);

    output->audition(880, 0, ToneShape::sine);
    const auto before = renderTone(3040);
    EXPECT_LT(output->currentFrequency(), 879);
    const auto last = renderTone(1);
    EXPECT_GE(output->currentFrequency(), 879);
    EXPECT_LT(output->currentFrequency(), 880);

    // A sine of amplitude a at up to 880 Hz moves at most 2 pi 880 a / rate
    // per sample; a phase jump would move it further.
    const double maxStep = 2 * std::numbers::pi * 880 * 0.24 / 48000 * 1.01;
    std::vector<float> all = before;
    all.push_back(last.front());
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_LE(std::fabs(all[i] - all[i - 1]), maxStep) << "sample " << i;
    // And it is a sine of that amplitude throughout.
    float peak = 0;
    for (float s : all) peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.24, 0.001);
}

TEST_F(AudioOutputTest, WaveShapesAtQuarterCycles) {
    struct Case {
        ToneShape shape;
        std::array<double, 4> values;  // at p = 0, 0.25, 0.5, 0.75
    };
    const Case cases[] = {
        {ToneShape::sine, {0, 1, 0, -1}},
        {ToneShape::triangle, {1, 0, -1, 0}},
        {ToneShape::square, {1, 1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.shape));
        std::uint64_t noise = 0x12345678;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(AudioOutput::waveValue(c.shape, k * 0.25, noise), c.values[static_cast<std::size_t>(k)], 1e-12);
        EXPECT_EQ(noise, 0x12345678u);  // only noise moves the generator
    }
}

TEST_F(AudioOutputTest, TheNoiseSequenceIsFixed) {
    // The generator's first values from its starting state, worked out apart
    // from the code: (state >> 33) & 0xFFFF = 40162, 43257, 54484, 64698.
    std::uint64_t state = 0x12345678;
    for (int expected : {40162, 43257, 54484, 64698})
        EXPECT_DOUBLE_EQ(AudioOutput::nextNoise(state), expected / 32767.5 - 1);

    // noiseBand is a sine scaled by the noise: at a quarter cycle, the noise itself.
    state = 0x12345678;
    EXPECT_DOUBLE_EQ(AudioOutput::waveValue(ToneShape::noiseBand, 0.25, state), 40162 / 32767.5 - 1);

    // Two outputs make the same noise, and it is not a plain sine.
    FakePlaybackEngine::Shared otherEngine;
    AudioOutput other(std::make_unique<FakePlaybackEngine>(otherEngine), devices);
    output->audition(2000, 0, ToneShape::noiseBand);
    other.audition(2000, 0, ToneShape::noiseBand);
    StereoBuffer a(4096), b(4096);
    output->render(a.view());
    other.render(b.view());
    EXPECT_EQ(a.left, b.left);
    output->audition(2000, 0, ToneShape::sine);
    StereoBuffer sine(4096);
    output->render(sine.view());
    EXPECT_NE(a.left, sine.left);
}

TEST_F(AudioOutputTest, PassThroughOffGivesExactZerosOn) {
    std::vector<float> ramp(PassthroughRing::outputEngineTargetFill + 1024);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i % 100) / 200.0f;
    output->ring().write(ramp.data(), static_cast<int>(ramp.size()));

    StereoBuffer off(512);
    output->renderPassthrough(off.view());
    for (float s : off.left) ASSERT_EQ(s, 0.0f);
    for (float s : off.right) ASSERT_EQ(s, 0.0f);

    // On: the ring's samples on both channels, in order.
    output->setPassingThrough(true);
    StereoBuffer on(512);
    output->renderPassthrough(on.view());
    EXPECT_EQ(on.left, std::vector<float>(ramp.begin(), ramp.begin() + 512));
    EXPECT_EQ(on.right, on.left);
}

TEST_F(AudioOutputTest, TheEngineHearsToneAndPassThroughSummed) {
    output->audition(1000, 0, ToneShape::square);
    ASSERT_TRUE(engine.render);
    std::vector<float> constant(PassthroughRing::outputEngineTargetFill + 512, 0.25f);
    output->ring().write(constant.data(), static_cast<int>(constant.size()));
    output->setPassingThrough(true);

    FakePlaybackEngine::Shared alone;
    AudioOutput toneOnly(std::make_unique<FakePlaybackEngine>(alone), devices);
    toneOnly.audition(1000, 0, ToneShape::square);

    StereoBuffer mixed(512, 0.0f), tone(512, 0.0f);  // the engine hands over zeroed buffers
    engine.render(mixed.view());
    alone.render(tone.view());
    for (std::size_t i = 0; i < 512; ++i) {
        ASSERT_FLOAT_EQ(mixed.left[i], tone.left[i] + 0.25f) << i;
        ASSERT_FLOAT_EQ(mixed.right[i], tone.right[i] + 0.25f) << i;
    }
}

TEST_F(AudioOutputTest, ABufferLargerThanEverBeforeIsServedWhole) {
    std::vector<float> ones(20000, 1.0f);
    output->ring().write(ones.data(), static_cast<int>(ones.size()));
    output->setPassingThrough(true);
    StereoBuffer big(12000);
    output->renderPassthrough(big.view());
    EXPECT_EQ(big.left, std::vector<float>(12000, 1.0f));
}

TEST_F(AudioOutputTest, SelectingAnOutputDevice) {
    output->startIfNeeded();
    output->selectOutputDevice(QStringLiteral("desk"));
    EXPECT_EQ(engine.device, 21u);
    EXPECT_EQ(engine.stops, 1);  // restarted on the new device
    EXPECT_EQ(engine.starts, 2);
    EXPECT_TRUE(output->isStarted());

    struct Case {
        const char* name;
        std::optional<QString> uid;
    };
    const Case untouched[] = {
        {"an id of no device", QStringLiteral("gone")},
        {"an input's id", QStringLiteral("mic")},
    };
    for (const Case& c : untouched) {
        SCOPED_TRACE(c.name);
        output->selectOutputDevice(c.uid);
        EXPECT_EQ(engine.device, 21u);
        EXPECT_EQ(engine.starts, 2);
    }

    // The engine refuses a listed device: logged, and it plays on where it was.
    output->selectOutputDevice(QStringLiteral("hall"));
    EXPECT_TRUE(log().contains("could not select output device: 560227702"));
    EXPECT_EQ(engine.device, 21u);
    EXPECT_TRUE(output->isStarted());
}

// No id is the system's default: the engine lets go of the device it had and
// is restarted once, there.
TEST_F(AudioOutputTest, SelectingTheSystemDefaultLeavesTheChosenDevice) {
    output->startIfNeeded();
    output->selectOutputDevice(QStringLiteral("desk"));
    ASSERT_EQ(engine.device, 21u);
    output->setPassingThrough(true);
    const int starts = engine.starts;
    output->selectOutputDevice(std::nullopt);
    EXPECT_EQ(engine.device, PlaybackEngine::systemDefaultDevice);
    EXPECT_EQ(engine.starts, starts + 1);
    EXPECT_TRUE(output->isStarted());
}

// An engine that fails while passing through is started again after a
// back-off that doubles while it keeps failing; meanwhile problem() and the
// log say so, and once it plays the problem is gone.
TEST_F(AudioOutputTest, AFailedOutputIsRestartedWhilePassingThrough) {
    output->startIfNeeded();
    output->setPassingThrough(true);
    QSignalSpy problems(output.get(), &AudioOutput::problemChanged);
    ASSERT_TRUE(engine.failure);

    engine.startError = "Device busy";
    engine.running = false;
    engine.failure("Device gone");
    EXPECT_FALSE(output->isStarted());
    ASSERT_TRUE(output->problem());
    EXPECT_EQ(*output->problem(), "The output stopped: Device gone. Trying again in 0.5 s.");
    EXPECT_TRUE(log().contains("pass-through output failed: Device gone; trying again in 0.5 s"));
    EXPECT_TRUE(output->isRestartPending());

    const int starts = engine.starts;
    ASSERT_TRUE(TestApplication::waitFor([&] { return engine.starts > starts; }));
    ASSERT_TRUE(output->problem());
    EXPECT_EQ(*output->problem(), "The output stopped: Device busy. Trying again in 1 s.");

    engine.startError.reset();
    ASSERT_TRUE(TestApplication::waitFor([&] { return output->isStarted(); }));
    EXPECT_FALSE(output->problem());
    EXPECT_TRUE(log().contains("pass-through output playing again"));
    EXPECT_EQ(problems.count(), 3);  // failed, failed again, playing
}

TEST_F(AudioOutputTest, WithoutPassThroughAFailureWaitsForTheNextSound) {
    output->startIfNeeded();
    engine.failure("Device gone");
    EXPECT_FALSE(output->problem());
    EXPECT_FALSE(output->isRestartPending());
    // Turning pass-through off ends a wait for a restart.
    output->setPassingThrough(true);
    engine.startError = "Device busy";
    output->startIfNeeded();
    EXPECT_TRUE(output->isRestartPending());
    output->setPassingThrough(false);
    EXPECT_FALSE(output->isRestartPending());
    EXPECT_FALSE(output->problem());
}

// A 44.1 kHz microphone on 48 kHz speakers, and the reverse: the capture
// thread writes 10 ms at its rate while the output pulls 10 ms at its own.
// The tone keeps its pitch and the ring stays near its target.
TEST_F(AudioOutputTest, PassThroughPlaysAtTheCapturedRateOnAnotherDevice) {
    struct Case {
        double captureRate;
        double outputRate;
    };
    for (const Case& c : {Case{44100, 48000}, Case{48000, 44100}}) {
        SCOPED_TRACE(c.captureRate);
        engine.format = AudioFormat{c.outputRate, 2};
        output = std::make_unique<AudioOutput>(std::make_unique<FakePlaybackEngine>(engine), devices);
        output->startIfNeeded();
        const int in = int(c.captureRate / 100), out = int(c.outputRate / 100);
        output->ring().configure(in, c.captureRate);
        output->ring().reset();
        output->setPassthroughRate(c.captureRate);
        output->setPassingThrough(true);

        std::vector<float> block(static_cast<std::size_t>(in));
        std::vector<float> heard;
        long written = 0;
        int highestFill = 0;
        for (int step = 0; step < 400; ++step) {
            for (float& v : block)
                v = 0.5f * float(std::sin(2 * std::numbers::pi * 1000 * double(written++) / c.captureRate));
            output->ring().write(block.data(), in);
            StereoBuffer buffer(out);
            output->renderPassthrough(buffer.view());
            if (step >= 200) {
                heard.insert(heard.end(), buffer.left.begin(), buffer.left.end());
                highestFill = std::max(highestFill, output->ring().availableFrames());
            }
        }
        // Upward zero crossings over the last two seconds.
        int crossings = 0;
        for (std::size_t i = 1; i < heard.size(); ++i) crossings += heard[i - 1] < 0 && heard[i] >= 0;
        const double hz = crossings / (double(heard.size()) / c.outputRate);
        EXPECT_NEAR(hz, 1000, 5);
        EXPECT_LT(highestFill, 3 * output->ring().targetFill());
    }
}

TEST_F(AudioOutputTest, SelectingADeviceBeforeStartingDoesNotStart) {
    output->selectOutputDevice(QStringLiteral("desk"));
    EXPECT_EQ(engine.device, 21u);
    EXPECT_EQ(engine.starts, 0);
    EXPECT_FALSE(output->isStarted());
}

TEST_F(AudioOutputTest, PlayingAMissingFileIsLoggedAndChangesNothing) {
    output->play(home.filePath("nothing-here.caf"));
    EXPECT_FALSE(output->isPlaying());
    EXPECT_TRUE(log().contains("could not read recording at nothing-here.caf"));
    EXPECT_TRUE(engine.played.empty());

    // Nor does it cut off a recording that is playing.
    output->play(QString::fromStdString(writeRecording("take.caf")));
    ASSERT_TRUE(output->isPlaying());
    output->play(home.filePath("other-missing.caf"));
    EXPECT_TRUE(output->isPlaying());
    EXPECT_TRUE(engine.completion);
}

TEST_F(AudioOutputTest, PlayingIsTrueUntilTheRecordingEnds) {
    QSignalSpy changes(output.get(), &AudioOutput::isPlayingChanged);
    const QString path = QString::fromStdString(writeRecording("take.caf"));
    output->play(path);
    EXPECT_TRUE(output->isStarted());
    EXPECT_TRUE(output->isPlaying());
    ASSERT_EQ(engine.played.size(), 1u);
    FakePlaybackEngine::finishRecording(engine);
    EXPECT_TRUE(output->isPlaying());  // the completion comes by way of the main thread
    ASSERT_TRUE(TestApplication::waitFor([&] { return !output->isPlaying(); }, 2s));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AudioOutputTest, ARecordingThatReplacesAnotherStaysPlaying) {
    const QString first = QString::fromStdString(writeRecording("first.caf"));
    const QString second = QString::fromStdString(writeRecording("second.caf"));
    output->play(first);
    output->play(second);  // the first one's completion is on its way
    TestApplication::spin(50ms);
    EXPECT_TRUE(output->isPlaying());
    EXPECT_EQ(engine.played.size(), 2u);

    output->stopPlayback();
    EXPECT_FALSE(output->isPlaying());
    TestApplication::spin(50ms);
    EXPECT_FALSE(output->isPlaying());
}

TEST_F(AudioOutputTest, StopSilencesEndsPlaybackAndStopsTheEngine) {
    output->audition(1000, 0, ToneShape::sine);
    output->play(QString::fromStdString(writeRecording("take.caf")));
    output->stop();
    EXPECT_FALSE(output->isAuditioning());
    EXPECT_FALSE(output->isPlaying());
    EXPECT_EQ(output->targetAmplitude(), 0);
    EXPECT_FALSE(engine.running);
    EXPECT_FALSE(output->isStarted());
}

}  // namespace
}  // namespace hushnow
