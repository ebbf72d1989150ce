// The whole listening path on the shared private sound server: what is played
// into "room" reaches the monitor through the "classmic" microphone; what the
// monitor passes through comes out on "speakers".
#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/AudioPlatform.h"
#include "app/platform/Clock.h"
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/SignalLevel.h"
#include "tests/support/TapRecorder.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <optional>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::TapRecorder;
using test::TestApplication;

double now() { return Clock::system().now(); }

class MonitorOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication::ensure();
        ASSERT_TRUE(home.isValid());
        folders.emplace(home.path(), test::ScopedXdgHome::Folders::stateOnly);
        settings = std::make_unique<Settings>(home.filePath(QStringLiteral("settings.json")));
        settings->setInputDeviceUID(QStringLiteral("classmic"));
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<PulseCaptureEngine>(),
                                                 AudioPlatform::microphonePermission(), AudioPlatform::deviceService(),
                                                 Clock::system(), home.filePath(QStringLiteral("profiles")));
    }
    void TearDown() override {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished();
        }
        monitor.reset();
        folders.reset();
    }

    // Makes a sound file with sox: `effects` after "-n -r 48000 -c 2 FILE".
    QString makeSound(const char* name, const QStringList& effects) {
        const QString path = home.filePath(QString::fromUtf8(name));
        QStringList arguments = {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                 QStringLiteral("-c"), QStringLiteral("2"),  path};
        arguments += effects;
        EXPECT_EQ(QProcess::execute(QStringLiteral("sox"), arguments), 0);
        return path;
    }
    // What the room hears, from now on.
    void playIntoRoom(const QString& file) {
        player.start(QStringLiteral("paplay"), {QStringLiteral("--device=room"), file});
        ASSERT_TRUE(player.waitForStarted());
    }
    bool startListening() {
        monitor->start();
        // Running, and the microphone's buffers are arriving.
        return monitor->status().isRunning() &&
               TestApplication::waitFor([&] { return monitor->lastBufferFrames() > 0; }, 10s);
    }

    QTemporaryDir home;
    std::optional<test::ScopedXdgHome> folders;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AudioMonitor> monitor;
    QProcess player;
};

TEST_F(MonitorOnServer, LoudNoiseTriggersAfterTheHoldOnTimeAndReleasesAfterTheHoldOffTime) {
    settings->setThresholdDb(-30);
    settings->setHoldOnMs(400);
    settings->setHoldOffMs(800);
    const QString noise =
        makeSound("noise.wav", {QStringLiteral("synth"), QStringLiteral("2.5"), QStringLiteral("whitenoise"),
                                QStringLiteral("vol"), QStringLiteral("0.3")});
    ASSERT_TRUE(startListening());
    TestApplication::spin(300ms);
    EXPECT_FALSE(monitor->isTriggered());  // a silent room
    EXPECT_LT(monitor->snapshot().envelopeDb, -60);

    // When the level was last seen over the threshold, and each change of
    // the trigger with the time it came and the snapshot it came with.
    struct Change {
        bool triggered;
        double at;
        LevelSnapshot snapshot;
    };
    std::vector<Change> changes;
    std::optional<double> lastSeenOver;
    QObject::connect(monitor.get(), &AudioMonitor::isTriggeredChanged, monitor.get(), [&](bool on) {
        changes.push_back({on, now(), monitor->snapshot()});
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (monitor->snapshot().isOver) lastSeenOver = now();
    });
    watch.start(5);

    const double playedAt = now();
    playIntoRoom(noise);
    ASSERT_TRUE(TestApplication::waitFor([&] { return changes.size() >= 2; }, 15s));
    watch.stop();

    ASSERT_EQ(changes.size(), 2u);
    const Change& on = changes[0];
    const Change& off = changes[1];
    ASSERT_TRUE(on.triggered);
    ASSERT_FALSE(off.triggered);
    // On: once the level has been over the threshold for the hold-on time.
    ASSERT_TRUE(on.snapshot.overSince);
    EXPECT_GT(on.snapshot.envelopeDb, -30);
    EXPECT_GE(on.at - *on.snapshot.overSince, 0.4);
    EXPECT_LT(on.at - *on.snapshot.overSince, 0.4 + 1.0);
    EXPECT_GE(on.at - playedAt, 0.4);
    // Off: once it has been under for the hold-off time, after the noise.
    ASSERT_TRUE(lastSeenOver);
    EXPECT_LT(off.snapshot.envelopeDb, -30);
    EXPECT_GE(off.at - *lastSeenOver, 0.8);
    EXPECT_LT(off.at - *lastSeenOver, 0.8 + 1.0);
    EXPECT_GE(off.at - playedAt, 2.5);
    // And it stays off in the quiet room.
    TestApplication::spin(500ms);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(MonitorOnServer, PassThroughPlaysTheCompressedRoomOnTheSpeakers) {
    AudioOutput output(std::make_unique<PulsePlaybackEngine>());
    monitor->setOutput(&output);
    settings->setProcessAudio(true);
    settings->setOutputDeviceUID(QStringLiteral("speakers"));  // never "room": that would feed back

    PulseCaptureEngine speakers;
    TapRecorder heard;
    ASSERT_EQ(speakers.setInputDevice(test::pulseDeviceId("speakers.monitor")), 0);
    speakers.installTap(512, heard.tap());
    ASSERT_EQ(speakers.start(), std::nullopt);

    ASSERT_TRUE(startListening());
    EXPECT_TRUE(output.isPassingThrough());
    // A 1 kHz tone at -10 dBFS peak: about -13 dB RMS, well over the -28 dB
    // threshold, so the 4:1 curve takes it down by some 11 dB.
    const QString tone =
        makeSound("tone.wav", {QStringLiteral("synth"), QStringLiteral("4"), QStringLiteral("sine"),
                               QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.3162")});
    playIntoRoom(tone);

    // Heard for a second and a half: the compressor has settled.
    auto loudFrom = [&] {
        const auto left = heard.channel(0);
        for (std::size_t i = 0; i < left.size(); ++i)
            if (std::fabs(left[i]) > 0.01f) return i;
        return left.size();
    };
    ASSERT_TRUE(
        TestApplication::waitFor([&] { return heard.channel(0).size() > loudFrom() + std::size_t(1.5 * 48000); }, 15s));
    const LevelSnapshot during = monitor->snapshot();
    const std::size_t from = loudFrom() + std::size_t(1.0 * 48000);
    const double leftDb = test::rmsDb(heard.channel(0).data() + from, 24000);
    const double rightDb = test::rmsDb(heard.channel(1).data() + from, 24000);
    speakers.stop();

    EXPECT_GT(during.gainReductionDb, 8);
    const double toneDb = test::sineRmsDb(0.3162);
    EXPECT_NEAR(leftDb, toneDb - during.gainReductionDb, 1.5);
    EXPECT_NEAR(rightDb, leftDb, 0.1);  // the mono signal on both sides
    monitor->stop();
    EXPECT_FALSE(output.isPassingThrough());
    monitor->setOutput(nullptr);
}

TEST_F(MonitorOnServer, TrainingRecordsAProfileWithARecordingSoxCanRead) {
    ASSERT_TRUE(startListening());
    monitor->addSpectrumClient();
    // What the Train view does while it is on screen.
    QTimer observe;
    QObject::connect(&observe, &QTimer::timeout, [&] { monitor->trainer().observeForTraining(); });
    observe.start(50);

    // The quiet room first, then the sound to learn.
    ASSERT_TRUE(TestApplication::waitFor([&] { return monitor->trainer().backgroundCount() >= 20; }, 10s));
    playIntoRoom(makeSound("whistle.wav", {QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
                                           QStringLiteral("2000"), QStringLiteral("vol"), QStringLiteral("0.3")}));
    ASSERT_TRUE(TestApplication::waitFor([&] { return monitor->snapshot().rawEnvelopeDb > -40; }, 10s));
    monitor->trainer().startTraining();
    ASSERT_TRUE(monitor->trainer().isTraining());
    TestApplication::spin(1500ms);
    EXPECT_GE(monitor->trainer().trainingSeconds(), 1.0);  // the training clock ran
    const std::optional<TrainedProfile> profile = monitor->trainer().finishTraining("Whistle");
    observe.stop();

    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->recordingFilename);
    EXPECT_EQ(*profile->recordingFilename, profile->id.toString() + ".caf");
    ASSERT_EQ(monitor->profiles().profiles().size(), 1u);
    const QString file =
        QDir(monitor->profiles().recordingsFolder()).filePath(QString::fromStdString(*profile->recordingFilename));
    ASSERT_TRUE(QFile::exists(file));

    auto soxi = [&](const char* option) {
        QProcess process;
        process.start(QStringLiteral("soxi"), {QString::fromUtf8(option), file});
        EXPECT_TRUE(process.waitForFinished());
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(soxi("-t"), QStringLiteral("caf"));
    EXPECT_EQ(soxi("-r"), QStringLiteral("48000"));
    EXPECT_EQ(soxi("-c"), QStringLiteral("1"));
    EXPECT_EQ(soxi("-b"), QStringLiteral("32"));
    const double seconds = soxi("-D").toDouble();
    EXPECT_GT(seconds, 1.0);  // what was recorded between start and finish
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace hushnow
