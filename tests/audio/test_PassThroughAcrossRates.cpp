// Pass-through between a microphone and speakers that run at different
// rates, on the shared private sound server: a 44.1 kHz USB microphone with
// 48 kHz speakers, and the reverse. The tone must come out at its own pitch
// and without the ring running dry or over.
#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/AudioPlatform.h"
#include "app/platform/Clock.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "app/settings/Settings.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/SignalLevel.h"
#include "tests/support/TapRecorder.h"
#include "tests/support/TestApplication.h"

#include <optional>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TapRecorder;
using test::TestApplication;

struct RatePair {
    const char* name;
    int microphoneRate;
    int speakerRate;
};

// Runs pactl on the shared server; what it printed.
QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The frequency of a steady tone from its rising zero crossings.
double toneFrequency(const float* samples, std::size_t count, double rate) {
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : double(crossings - 1) * rate / double(last - first);
}

// The median of the tone's frequency over 0.1 s pieces.
double medianFrequency(const float* samples, std::size_t count, double rate) {
    const std::size_t piece = std::size_t(0.1 * rate);
    std::vector<double> frequencies;
    for (std::size_t at = 0; at + piece <= count; at += piece)
        frequencies.push_back(toneFrequency(samples + at, piece, rate));
    if (frequencies.empty()) return 0;
    std::nth_element(frequencies.begin(), frequencies.begin() + frequencies.size() / 2, frequencies.end());
    return frequencies[frequencies.size() / 2];
}

class PassThroughAcrossRates : public ::testing::TestWithParam<RatePair> {
protected:
    void SetUp() override {
        TestApplication::ensure();
        ASSERT_TRUE(SharedPulseServerReady());
        const RatePair& pair = GetParam();
        // A microphone of its own rate: a null sink the test plays into and
        // a source remapped from its monitor, as a USB microphone appears.
        load({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=usbroom"), QStringLiteral("channels=1"),
              QStringLiteral("rate=%1").arg(pair.microphoneRate)});
        load({QStringLiteral("module-remap-source"), QStringLiteral("master=usbroom.monitor"),
              QStringLiteral("source_name=usbmic"), QStringLiteral("channels=1"),
              QStringLiteral("rate=%1").arg(pair.microphoneRate)});
        load({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=usbspeakers"), QStringLiteral("channels=2"),
              QStringLiteral("rate=%1").arg(pair.speakerRate)});
        ASSERT_EQ(modules.size(), 3u);
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("usbroom"), QStringLiteral("100%")});
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("usbspeakers"), QStringLiteral("100%")});
        pactl({QStringLiteral("set-source-volume"), QStringLiteral("usbmic"), QStringLiteral("100%")});

        ASSERT_TRUE(home.isValid());
        folders.emplace(home.path(), test::ScopedXdgHome::Folders::stateOnly);
        settings = std::make_unique<Settings>(home.filePath(QStringLiteral("settings.json")));
        settings->setInputDeviceUID(QStringLiteral("usbmic"));
        settings->setOutputDeviceUID(QStringLiteral("usbspeakers"));
        settings->setThresholdDb(0);  // nothing compressed: what goes in comes out
        settings->setAutoMakeup(false);
        settings->setMakeupGainDb(0);
        settings->setProcessAudio(true);
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<PulseCaptureEngine>(),
                                                 AudioPlatform::microphonePermission(), AudioPlatform::deviceService(),
                                                 Clock::system(), home.filePath(QStringLiteral("profiles")));
    }
    void TearDown() override {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished();
        }
        speakers.stop();
        if (monitor) {
            monitor->stop();
            monitor->setOutput(nullptr);
        }
        monitor.reset();
        output.reset();
        folders.reset();
        std::reverse(modules.begin(), modules.end());
        for (const QString& module : modules) pactl({QStringLiteral("unload-module"), module});
    }

    static bool SharedPulseServerReady() { return test::SharedPulseServer::isConfigured(); }
    void load(const QStringList& arguments) {
        const QString index = pactl(QStringList{QStringLiteral("load-module")} + arguments);
        bool ok = false;
        index.toUInt(&ok);
        if (ok) modules.push_back(index);
    }

    QTemporaryDir home;
    std::optional<test::ScopedXdgHome> folders;
    std::vector<QString> modules;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AudioOutput> output;
    std::unique_ptr<AudioMonitor> monitor;
    PulseCaptureEngine speakers;
    TapRecorder heard;
    QProcess player;
};

TEST_P(PassThroughAcrossRates, TheToneKeepsItsPitchAndTheRingItsFill) {
    const RatePair& pair = GetParam();
    ASSERT_EQ(speakers.setInputDevice(test::pulseDeviceId("usbspeakers.monitor")), 0);
    speakers.installTap(512, heard.tap());
    ASSERT_EQ(speakers.start(), std::nullopt);

    output = std::make_unique<AudioOutput>(std::make_unique<PulsePlaybackEngine>());
    monitor->setOutput(output.get());
    monitor->start();
    ASSERT_TRUE(monitor->status().isRunning());
    ASSERT_TRUE(TestApplication::waitFor([&] { return monitor->lastBufferFrames() > 0; }, 10s));
    EXPECT_EQ(monitor->currentSampleRate(), pair.microphoneRate);
    ASSERT_TRUE(output->isPassingThrough());

    // Four seconds of 1 kHz at -10 dBFS peak, made at the microphone's rate.
    const QString tone = home.filePath(QStringLiteral("tone.wav"));
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("sox"),
                  {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(pair.microphoneRate),
                   QStringLiteral("-c"), QStringLiteral("1"), tone, QStringLiteral("synth"), QStringLiteral("4"),
                   QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.3162")}),
              0);
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=usbroom"), tone});
    ASSERT_TRUE(player.waitForStarted());

    const auto loudFrom = [&] {
        const auto left = heard.channel(0);
        for (std::size_t i = 0; i < left.size(); ++i)
            if (std::fabs(left[i]) > 0.01f) return i;
        return left.size();
    };
    const double heardRate = double(pair.speakerRate);
    // Two and a half seconds heard: the ring has settled on its target fill.
    ASSERT_TRUE(TestApplication::waitFor(
        [&] { return heard.channel(0).size() > loudFrom() + std::size_t(2.5 * heardRate); }, 20s));
    const auto left = heard.channel(0);
    const auto rates = heard.sampleRates();
    ASSERT_FALSE(rates.empty());
    ASSERT_EQ(rates.back(), heardRate);

    // The last second and a half of it, well inside the tone.
    const std::size_t from = loudFrom() + std::size_t(1.0 * heardRate);
    const std::size_t count = std::size_t(1.5 * heardRate);
    // Played at the captured rate, 1 kHz stays 1 kHz (the wrong rate gives
    // 1088 or 919 Hz); the steering may move it by a few cents while it
    // settles. The median of 0.1 s pieces, so one stall of a loaded machine
    // does not decide it.
    EXPECT_NEAR(medianFrequency(left.data() + from, count, heardRate), 1000, 3) << pair.name;
    EXPECT_NEAR(test::rmsDb(left.data() + from, count), test::sineRmsDb(0.3162), 1.0) << pair.name;
    // Without resampling the ring runs dry or overflows every few blocks; a
    // stall of the machine running the test may cost one or two.
    EXPECT_LE(output->ring().underruns() + output->ring().drops(), 2) << pair.name;
}

INSTANTIATE_TEST_SUITE_P(Rates, PassThroughAcrossRates,
                         ::testing::Values(RatePair{"usb microphone 44.1 kHz, speakers 48 kHz", 44100, 48000},
                                           RatePair{"microphone 48 kHz, speakers 44.1 kHz", 48000, 44100}),
                         [](const auto& info) { return info.param.microphoneRate == 44100 ? "Up" : "Down"; });

}  // namespace
}  // namespace hushnow
