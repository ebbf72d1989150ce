// Training: learning the room, recording a sound, and the profile and the
// recording file that come of it.
#include "tests/audio/MonitorFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <vector>

namespace hushnow::test {
namespace {

// Listening with a spectrum client added; the learning steps read the spectrum, and without a
// client nothing is learned.
class MonitorTraining : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        startListening();
        monitor->addSpectrumClient();  // the Train view is on screen
    }

    // One frame of the Train view's 20 Hz timeline: about 50 ms of sound,
    // then a look at the spectrum.
    void observe(int frames, double hz, double amplitude) {
        // Each frame is five 512-sample buffers, 2560 samples, about 53 ms at 48 kHz.
        for (int f = 0; f < frames; ++f) {
            for (int k = 0; k < 5; ++k) {
                // Starting at the running sample count keeps the sine continuous across buffers
                // and frames.
                TestSignal s = TestSignal::sine(hz, amplitude, 512, played);
                played += 512;
                feed(s);
            }
            monitor->trainer().observeForTraining();
        }
    }
    // The room is a quiet 200 Hz tone at 0.01 and the sound a loud 1 kHz tone at 0.5, so the sound
    // stands out in other bands.
    void observeRoom(int frames) { observe(frames, 200, 0.01); }
    void observeSound(int frames) { observe(frames, 1000, 0.5); }

    std::vector<double> currentBandPowers() { return monitor->spectrum().analyze(48000)->bandPowers; }

    // The sample count across the whole test, which the recording's first samples are checked
    // against.
    long played = 0;
};

// A start while the monitor is stopped is refused: no training, no capture, no timer.
TEST_F(MonitorTraining, NothingIsRecordedWhileNotListening) {
    monitor->stop();
    monitor->trainer().startTraining();
    EXPECT_FALSE(monitor->trainer().isTraining());
    EXPECT_FALSE(monitor->trainer().isCapturingAudio());
    EXPECT_FALSE(monitor->trainer().isTrainingTimerActive());
}

// The same frame 301 times. Passing 300 halves both the count and the sums: 301 / 2 = 150 in
// integers, and each band holds 301·p / 2.
TEST_F(MonitorTraining, TheRoomAverageIsHalvedPastThreeHundredFrames) {
    observeRoom(1);
    const std::vector<double> p = currentBandPowers();
    // With no new sound, each call looks at the same spectrum again.
    for (int k = 1; k < 301; ++k) monitor->trainer().observeForTraining();  // the same frame again
    EXPECT_EQ(monitor->trainer().backgroundCount(), 150);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(monitor->trainer().backgroundAccumulator()[i], 301 * p[i] / 2, 1e-9 * (1 + p[i] * 301));

    for (int k = 0; k < 99; ++k) monitor->trainer().observeForTraining();
    // 150 + 99 = 249, and no second halving, since 249 stays at or under 300.
    EXPECT_EQ(monitor->trainer().backgroundCount(), 249);  // 400 frames in all
    // Training was never started, so every frame went to the room.
    EXPECT_EQ(monitor->trainer().targetCount(), 0);
}

TEST_F(MonitorTraining, WithoutTheSpectrumNothingIsLearned) {
    monitor->removeSpectrumClient();
    observeRoom(3);
    EXPECT_EQ(monitor->trainer().backgroundCount(), 0);
}

struct AmountCase {
    const char* name;
    int roomFrames;
    int soundFrames;
    bool learns;
};

class TrainingAmounts : public MonitorTraining, public ::testing::WithParamInterface<AmountCase> {};

// A profile comes only with at least eleven room frames and eleven sound frames. Eight frames at
// 20 Hz is 0.4 s; ten of either is too few.
TEST_P(TrainingAmounts, ElevenFramesOfEachAreNeeded) {
    const AmountCase& c = GetParam();
    observeRoom(c.roomFrames);
    monitor->trainer().startTraining();
    observeSound(c.soundFrames);
    // Every frame observed after startTraining counts as sound.
    EXPECT_EQ(monitor->trainer().targetCount(), c.soundFrames);
    const std::optional<TrainedProfile> profile = monitor->trainer().finishTraining("Talking");
    EXPECT_EQ(profile.has_value(), c.learns) << c.name;
    // Only a learned profile is stored.
    EXPECT_EQ(monitor->profiles().profiles().size(), c.learns ? 1u : 0u);
    if (!c.learns) {
        EXPECT_GT(monitor->trainer().capturedFrames(), 0u);  // kept until the next start or cancel
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrainingAmounts,
                         ::testing::Values(AmountCase{"0.4 s of sound", 20, 8, false},
                                           AmountCase{"ten frames of sound", 20, 10, false},
                                           AmountCase{"recording at once", 10, 20, false},
                                           AmountCase{"eleven of each", 11, 11, true}));

// The "sound" is the room again, so no band stands out and nothing is learned.
TEST_F(MonitorTraining, ASoundThatNeverStandsOutTeachesNothing) {
    observeRoom(20);
    monitor->trainer().startTraining();
    observeRoom(20);
    EXPECT_EQ(monitor->trainer().finishTraining("Room"), std::nullopt);
    EXPECT_TRUE(monitor->profiles().profiles().empty());
}

TEST_F(MonitorTraining, RecordingShowsTheLiveBandsAndCountsTime) {
    monitor->trainer().startTraining();
    EXPECT_TRUE(monitor->trainer().isTraining());
    EXPECT_TRUE(monitor->trainer().isTrainingTimerActive());
    // Four advances make 0.4 s, 0.1 s each.
    for (int k = 0; k < 4; ++k) monitor->trainer().advanceTrainingClock();
    EXPECT_NEAR(monitor->trainer().trainingSeconds(), 0.4, 1e-12);
    observeSound(1);
    // The bands shown while recording are the live band powers.
    EXPECT_EQ(monitor->trainer().trainingBands(), currentBandPowers());
    monitor->trainer().finishTraining("x");
    EXPECT_TRUE(monitor->trainer().trainingBands().empty());
    EXPECT_FALSE(monitor->trainer().isTrainingTimerActive());

    monitor->trainer().startTraining();
    // A new start counts from zero, and the real timer then moves it forward.
    EXPECT_EQ(monitor->trainer().trainingSeconds(), 0);
    EXPECT_TRUE(TestApplication::waitFor([&] { return monitor->trainer().trainingSeconds() >= 0.1; }));
}

// The recording is capped at 20 s, 960000 samples at 48 kHz, while training runs 30 s. The buffer
// that crosses the cap is kept whole.
TEST_F(MonitorTraining, ThirtySecondsMakeAProfileWithATwentySecondRecording) {
    observeRoom(20);
    const std::vector<double> roomBefore(monitor->trainer().backgroundAccumulator().begin(),
                                         monitor->trainer().backgroundAccumulator().end());
    monitor->trainer().startTraining();
    observeSound(11);
    // The rest of 30 s in 1000-frame buffers, which do not land on 20 s.
    const long recorded = 11 * 5 * 512;
    for (long frames = recorded; frames < 30 * 48000; frames += 1000) {
        TestSignal s = TestSignal::sine(1000, 0.5, 1000, played);
        played += 1000;
        feed(s);
    }
    // 960000 frames and the rest of the buffer that crossed the limit.
    const std::size_t expectedFrames = recorded + ((960000 - recorded + 999) / 1000) * 1000;
    ASSERT_GT(expectedFrames, 960000u);
    ASSERT_LT(expectedFrames, 960000u + 1000u);
    EXPECT_EQ(monitor->trainer().capturedFrames(), expectedFrames);

    const std::optional<TrainedProfile> profile = monitor->trainer().finishTraining("Talking");
    ASSERT_TRUE(profile.has_value());
    // The recording file is named by the profile id with a .caf extension.
    const std::string fileName = profile->id.toString() + ".caf";
    EXPECT_EQ(profile->recordingFilename, fileName);
    ASSERT_EQ(monitor->profiles().profiles().size(), 1u);
    EXPECT_EQ(monitor->profiles().profiles()[0], *profile);
    EXPECT_EQ(monitor->trainer().capturedFrames(), 0u);  // handed to the file
    // The room learned so far is kept.
    EXPECT_TRUE(std::equal(roomBefore.begin(), roomBefore.end(), monitor->trainer().backgroundAccumulator().begin()));

    const QString path = QDir(monitor->profiles().recordingsFolder()).filePath(QString::fromStdString(fileName));
    SF_INFO info{};
    // Opened with libsndfile to check the file is mono, 48 kHz, float CAF, of the expected length.
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << path.toStdString();
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(expectedFrames));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    // The first samples are the sound as it was heard.
    std::vector<float> head(64);
    ASSERT_EQ(sf_readf_float(file, head.data(), 64), 64);
    // The room frames before startTraining played 20 × 5 × 512 = 51200 samples, so the recording
    // begins at that phase.
    TestSignal expected = TestSignal::sine(1000, 0.5, 64, 20 * 5 * 512);  // where the recording began
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(head[static_cast<std::size_t>(i)], expected.channel(0)[static_cast<std::size_t>(i)]);
    sf_close(file);
}

TEST_F(MonitorTraining, ARecordingThatCannotBeWrittenIsLoggedAndTheProfileKept) {
    const QString folder = monitor->profiles().recordingsFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // With a file where the folder should be, the recording cannot be written.
    QFile blocker(folder);  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    observeRoom(20);
    monitor->trainer().startTraining();
    observeSound(20);
    const std::optional<TrainedProfile> profile = monitor->trainer().finishTraining("Laughing");
    ASSERT_TRUE(profile.has_value());
    // The profile is still learned and stored, with no recording filename.
    EXPECT_EQ(profile->recordingFilename, std::nullopt);
    ASSERT_EQ(monitor->profiles().profiles().size(), 1u);
    EXPECT_EQ(monitor->profiles().profiles()[0].recordingFilename, std::nullopt);
    // The failure is logged exactly once.
    EXPECT_EQ(logLinesWith("could not write capture: ").size(), 1);
}

TEST_F(MonitorTraining, CancelDiscardsTheRecordingAndLeavesTheStoreAlone) {
    observeRoom(20);
    monitor->trainer().startTraining();
    observeSound(20);
    ASSERT_GT(monitor->trainer().capturedFrames(), 0u);
    monitor->trainer().cancelTraining();
    EXPECT_FALSE(monitor->trainer().isTraining());
    EXPECT_FALSE(monitor->trainer().isCapturingAudio());
    EXPECT_FALSE(monitor->trainer().isTrainingTimerActive());
    EXPECT_EQ(monitor->trainer().capturedFrames(), 0u);
    EXPECT_TRUE(monitor->trainer().trainingBands().empty());
    EXPECT_TRUE(monitor->profiles().profiles().empty());
    // Nothing was learned, so the store's file is never written.
    EXPECT_FALSE(QFileInfo::exists(monitor->profiles().url()));
    EXPECT_TRUE(QDir(monitor->profiles().recordingsFolder()).isEmpty());
    // Nothing more is captured.
    observeSound(1);
    // After a cancel, new sound is not captured.
    EXPECT_EQ(monitor->trainer().capturedFrames(), 0u);
}

TEST_F(MonitorTraining, StoppingTheMonitorDoesNotEndARecording) {
    monitor->trainer().startTraining();
    monitor->stop();
    // Stopping does not end a recording already under way, though a start while stopped is
    // refused.
    EXPECT_TRUE(monitor->trainer().isTraining());
    EXPECT_TRUE(monitor->trainer().isCapturingAudio());
}

}  // namespace
}  // namespace hushnow::test
