// The detection path: what one captured buffer does to the pending levels,
// the pass-through ring and the callback counter.
#include "tests/audio/MonitorFixture.h"

#include "dsp/DetectionBands.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace hushnow::test {
namespace {

class MonitorDetection : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        useInstantPeakDetector();
        startListening();
    }

    // The pending levels as the next tick publishes them.
    LevelSnapshot publish() {
        monitor->pump();
        return monitor->snapshot();
    }
};

struct ChannelCase {
    const char* name;
    int channels;
    int inputChannel;
    float expected;  // the mono level of left 0.25, right 0.75 (a mono device: 0.25)
};

class ChannelReduction : public MonitorDetection, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelReduction, PicksOrAveragesChannels) {
    const ChannelCase& c = GetParam();
    settings->setInputChannel(c.inputChannel);
    TestSignal signal(c.channels, 512);
    std::fill(signal.channel(0).begin(), signal.channel(0).end(), 0.25f);
    if (c.channels > 1) std::fill(signal.channel(1).begin(), signal.channel(1).end(), 0.75f);
    feed(signal);
    EXPECT_NEAR(publish().peakDb, toDb(c.expected), 1e-4) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelReduction,
                         ::testing::Values(ChannelCase{"mono device ignores channel 3", 1, 3, 0.25f},
                                           ChannelCase{"mono device, channel -1", 1, -1, 0.25f},
                                           ChannelCase{"stereo, channel -1 averages", 2, -1, 0.5f},
                                           ChannelCase{"stereo, channel 2 is out of range and averages", 2, 2, 0.5f},
                                           ChannelCase{"stereo, channel 0 is the left", 2, 0, 0.25f},
                                           ChannelCase{"stereo, channel 1 is the right alone", 2, 1, 0.75f}));

// Every sample between two ticks counts towards the published peak: a clap
// early in a buffer, or in a buffer before the last, is not missed.
TEST_F(MonitorDetection, ThePeakIsTheLargestSinceTheLastTick) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> buffers;  // frames, and a spike at frame 10 of that size
        float expected;
    };
    const Case cases[] = {
        {"a spike in the first chunk of a long buffer", {{1024, 0.9f}}, 0.9f},
        {"a spike in the buffer before the last", {{512, 0.8f}, {512, 0.1f}}, 0.8f},
        {"a buffer of 257 frames", {{257, 0.3f}}, 0.3f},
        {"the loudest of three", {{256, 0.2f}, {480, 0.6f}, {300, 0.4f}}, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [frames, spike] : c.buffers) {
            TestSignal signal = TestSignal::constant(0.05f, frames);
            signal.channel(0)[10] = spike;
            feed(signal);
        }
        EXPECT_NEAR(publish().peakDb, toDb(c.expected), 1e-4);
    }
    // The next tick starts afresh.
    TestSignal quiet = TestSignal::constant(0.05f, 512);
    feed(quiet);
    EXPECT_NEAR(publish().peakDb, toDb(0.05), 1e-4);
}

// One NaN or infinite sample (a broken driver or file) is heard as a silent
// buffer; nothing stays poisoned, and the next clean buffer reads as usual.
TEST_F(MonitorDetection, ABrokenBufferPoisonsNothing) {
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    settings->setWeighting(LevelWeighting::aWeighted);
    for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), 1e30f}) {
        TestSignal broken = TestSignal::constant(0.1f, 512);
        broken.channel(0)[100] = bad;
        feed(broken);
        const LevelSnapshot s = publish();
        EXPECT_TRUE(std::isfinite(s.envelopeDb) && std::isfinite(s.rawEnvelopeDb) && std::isfinite(s.peakDb)) << bad;
        for (int k = 0; k < 40; ++k) {
            TestSignal clean = TestSignal::sine(1000, 0.5, 512, 512L * k);
            feed(clean);
        }
        // A 1 kHz sine of amplitude 0.5 is about −9 dB, through the voice
        // band and the weighting alike.
        const LevelSnapshot after = publish();
        EXPECT_NEAR(after.rawEnvelopeDb, -9, 3) << bad;
        EXPECT_NEAR(after.envelopeDb, -9, 3) << bad;
    }
    EXPECT_EQ(monitor->detectionPath().rejectedBuffers(), 3);
}

TEST_F(MonitorDetection, ABufferWithoutDataOrFramesChangesNothing) {
    TestSignal loud = TestSignal::constant(0.5f);
    feed(loud);
    const LevelSnapshot before = publish();

    TestSignal quiet = TestSignal::constant(0.01f);
    AudioBufferView empty = quiet.view();
    empty.frameCount = 0;
    monitor->process(empty);
    AudioBufferView noData = quiet.view();
    noData.channels = nullptr;
    monitor->process(noData);

    EXPECT_EQ(publish().peakDb, before.peakDb);
    EXPECT_EQ(monitor->lastBufferFrames(), 512);
}

// A 50 Hz hum through 400 ms, with a release slow enough to hold its peaks
// and quick enough to forget the filters' onset.
class HumDetection : public MonitorDetection {
protected:
    LevelSnapshot humLevels() {
        settings->setReleaseMs(100);
        for (int k = 0; k < 40; ++k) {
            TestSignal hum = TestSignal::sine(50, 0.5, 512, 512L * k);
            feed(hum);
        }
        return publish();
    }
};

TEST_F(HumDetection, TheRawEnvelopeIsTakenBeforeTheSideChainFilter) {
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    settings->setSidechainHighpassHz(2000);
    settings->setSidechainSlope(48);
    const LevelSnapshot s = humLevels();
    EXPECT_NEAR(s.rawEnvelopeDb, toDb(0.5), 1);
    EXPECT_LT(s.envelopeDb, s.rawEnvelopeDb - 20);
}

TEST_F(HumDetection, AWeightingActsOnBothEnvelopes) {
    settings->setWeighting(LevelWeighting::aWeighted);
    const LevelSnapshot s = humLevels();
    // A-weighting takes about 30 dB off 50 Hz.
    EXPECT_NEAR(s.rawEnvelopeDb, toDb(0.5) - 30.2, 1.5);
    EXPECT_NEAR(s.envelopeDb, s.rawEnvelopeDb, 1e-9);
}

// Trained mode: the profiles' score drives the detector.
class TrainedDetection : public MonitorDetection {
protected:
    void SetUp() override {
        MonitorDetection::SetUp();
        settings->setDetectionFilterMode(DetectionFilterMode::trained);
        settings->setReleaseMs(50);
    }

    void addProfile(std::vector<float> weights, bool enabled = true) {
        TrainedProfile p;
        p.id = Uuid::random();
        p.name = "p";
        p.weights = std::move(weights);
        p.isEnabled = enabled;
        monitor->profiles().add(p);
    }

    void feedTone(int buffers) {
        for (int k = 0; k < buffers; ++k) {
            TestSignal tone = TestSignal::sine(1000, 0.5, 512, 512L * (k + fed));
            feed(tone);
        }
        fed += buffers;
    }

    long fed = 0;
};

TEST_F(TrainedDetection, WithoutEnabledProfilesItActsAsTheUnfilteredPath) {
    addProfile(std::vector<float>(DetectionBands::count, 1.0f), false);
    ASSERT_TRUE(monitor->activeWeights().empty());
    feedTone(10);
    const LevelSnapshot s = publish();
    EXPECT_NEAR(s.envelopeDb, s.rawEnvelopeDb, 1e-9);
    EXPECT_NEAR(s.envelopeDb, toDb(0.5), 0.5);
}

TEST_F(TrainedDetection, AProfileOfZeroWeightsLetsTheDetectorDecayToSilence) {
    settings->setDetectionFilterMode(DetectionFilterMode::off);
    feedTone(10);
    const double loud = publish().envelopeDb;
    ASSERT_NEAR(loud, toDb(0.5), 0.5);

    addProfile(std::vector<float>(DetectionBands::count, 0.0f));
    settings->setDetectionFilterMode(DetectionFilterMode::trained);
    feedTone(1);
    // Two 256-frame steps of a 50 ms release: down by about 1.85 dB, not
    // dropped to silence.
    const LevelSnapshot first = publish();
    EXPECT_NEAR(first.envelopeDb, loud - 1.85, 0.2);
    feedTone(100);
    const LevelSnapshot later = publish();
    EXPECT_LT(later.envelopeDb, -119);
    EXPECT_NEAR(later.rawEnvelopeDb, toDb(0.5), 0.5);
    EXPECT_NEAR(later.peakDb, toDb(0.5), 0.01);  // the peak is the raw one
}

TEST_F(TrainedDetection, TheLoudestMatchingProfileWinsAndAWrongLengthIsSkipped) {
    // 1 kHz lies in one band; a profile listening there hears the tone.
    std::vector<float> there(DetectionBands::count, 0.0f);
    const auto& edges = DetectionBands::edges();
    for (int i = 0; i < DetectionBands::count; ++i)
        if (edges[i] <= 1000 && 1000 < edges[i + 1]) there[static_cast<std::size_t>(i)] = 1.0f;
    addProfile(std::vector<float>(DetectionBands::count, 0.0f));
    addProfile(std::vector<float>(DetectionBands::count - 1, 1.0f));  // skipped, not truncated
    feedTone(40);
    const double withoutMatch = publish().envelopeDb;
    EXPECT_LT(withoutMatch, -100);

    addProfile(there);
    feedTone(40);
    const double withMatch = publish().envelopeDb;
    EXPECT_GT(withMatch, -30);
}

TEST_F(MonitorDetection, CallbacksPerSecondCloseTheWindowAfterOneSecond) {
    // The window opened when the monitor was made, at 0 on the manual clock.
    const double bufferSeconds = 512.0 / 48000.0;
    TestSignal signal = TestSignal::constant(0.1f);
    for (int k = 1; k <= 93; ++k) {
        clock.set(k * bufferSeconds);
        feed(signal);
    }
    EXPECT_EQ(monitor->callbacksPerSecond(), 0);
    clock.set(94 * bufferSeconds);  // 1.0027 s
    feed(signal);
    EXPECT_EQ(monitor->callbacksPerSecond(), 93);  // 94 / 1.0027 = 93.75
}

// Pass-through: the compressor acts on the dry signal in the ring.
class PassthroughDetection : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        useInstantPeakDetector();
        settings->setProcessAudio(true);
        attachOutput();
        startListening();
        ASSERT_TRUE(output->isPassingThrough());
    }
};

TEST_F(PassthroughDetection, TheRingIsReconfiguredOnTheFirstBufferAndOnEverySizeChange) {
    // Reconfiguring empties the ring of what came before; the buffer that
    // reconfigures it, and every later one, leaves its frames in it.
    const struct {
        int frames;
        int heldAfter;
    } steps[] = {{512, 512}, {512, 1024}, {256, 256}, {256, 512}, {256, 768}, {1024, 1024}};
    for (const auto& step : steps) {
        TestSignal signal = TestSignal::constant(0.1f, step.frames);
        feed(signal);
        EXPECT_EQ(output->ring().availableFrames(), step.heldAfter) << step.frames;
    }

    // After a restart the first buffer counts as new even at the same size.
    monitor->stop();
    startListening();
    for (int heldAfter : {1024, 2048}) {
        TestSignal signal = TestSignal::constant(0.1f, 1024);
        feed(signal);
        EXPECT_EQ(output->ring().availableFrames(), heldAfter);
    }
}

TEST_F(PassthroughDetection, TheGainFollowsTheCurveAndTheDrySignalIsCompressed) {
    settings->setThresholdDb(-30);
    settings->setRatio(4);
    settings->setKneeDb(0);
    settings->setAutoMakeup(false);
    settings->setMakeupGainDb(2);
    // Weighting and the side-chain filter shape the detector, not what is heard.
    settings->setWeighting(LevelWeighting::aWeighted);
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    for (int k = 0; k < 8; ++k) {
        TestSignal loud = TestSignal::constant(0.5f);
        feed(loud);
    }
    // The detector hears the DC input only through the filters, so it is
    // quieter than the threshold: only the make-up gain is applied.
    const double detectorDb = [&] {
        monitor->pump();
        return monitor->snapshot().envelopeDb;
    }();
    ASSERT_LT(detectorDb, -30);
    const float expectedGain = float(std::pow(10.0, 2.0 / 20));
    EXPECT_NEAR(monitor->appliedGain(), expectedGain, 1e-4);

    std::vector<float> heard(512);
    const int held = output->ring().availableFrames();
    ASSERT_GE(held, 512);
    // Drain to the newest 512 frames.
    std::vector<float> drain(static_cast<std::size_t>(held - 512));
    output->ring().read(drain.data(), held - 512);
    output->ring().read(heard.data(), 512);
    EXPECT_NEAR(heard.back(), 0.5f * expectedGain, 1e-4);
}

TEST_F(PassthroughDetection, ALoudDetectorPullsTheGainDownToTheCurve) {
    settings->setThresholdDb(-30);
    settings->setRatio(4);
    settings->setKneeDb(0);
    settings->setMakeupGainDb(0);
    for (int k = 0; k < 8; ++k) {
        TestSignal loud = TestSignal::constant(0.5f);
        feed(loud);
    }
    // −6 dB in, 24 dB over a 4:1 threshold: 18 dB of reduction.
    const double reductionDb = (toDb(0.5) + 30) * 0.75;
    EXPECT_NEAR(monitor->appliedGain(), std::pow(10.0, -reductionDb / 20), 1e-4);
}

TEST_F(PassthroughDetection, WithProcessingOffNothingReachesTheRing) {
    settings->setProcessAudio(false);  // stops pass-through, engine keeps running
    EXPECT_FALSE(output->isPassingThrough());
    output->setPassingThrough(true);  // even if the output still passes through
    const float gain = monitor->appliedGain();
    TestSignal loud = TestSignal::constant(0.5f);
    feed(loud);
    feed(loud);
    EXPECT_EQ(output->ring().availableFrames(), 0);
    EXPECT_EQ(monitor->appliedGain(), gain);
}

}  // namespace
}  // namespace hushnow::test
