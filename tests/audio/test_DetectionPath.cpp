// The detection path on plain buffers: no settings, no engine, no clock, no
// Qt event loop.
#include "engine/DetectionPath.h"
#include "dsp/CompressorCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace hushnow {
namespace {

// Amplitude to decibels: 0.5 gives about -6.02, 0.1 gives -20.
double toDb(double x) { return 20 * std::log10(x); }

// A path that follows its input at once (peak, 0.01 ms both ways).
class DetectionPathTest : public ::testing::Test {
protected:
    // The path is prepared for pieces of 1024 frames; attack and release of 0.01 ms are under one
    // sample at 48 kHz, so the envelope equals the latest level.
    void SetUp() override {
        path.prepare(1024);
        settings.mode = DetectorMode::peak;
        settings.attackMs = 0.01;
        settings.releaseMs = 0.01;
        settings.rmsWindowMs = 10;
        setParameters(DetectorParameters{});
    }

    // Each change is published as a new setup made for 48 kHz.
    void setParameters(const DetectorParameters& p) {
        settings.parameters = p;
        path.publish(DetectorSetup::make(settings, 48000));
    }

    // An empty right vector makes a one-channel buffer; the levels returned are the ones taken
    // from pending after this buffer alone.
    PendingLevels::Levels run(std::vector<float> left, std::vector<float> right = {}, PassthroughRing* ring = nullptr) {
        std::array<float*, 2> channels{left.data(), right.data()};
        const int count = right.empty() ? 1 : 2;
        path.process(AudioBufferView{channels.data(), count, static_cast<int>(left.size()), 48000},
                     DetectionPath::Outputs{ring});
        return path.pending().take();
    }

    DetectorSettings settings;
    DetectionPath path;
};

TEST_F(DetectionPathTest, TheChosenChannelOrTheAverageIsMeasured) {
    struct Case {
        int channel;
        float expected;
    };
    // Channel -1 averages 0.25 and 0.75 to 0.5; channel 5 does not exist and also reads as the
    // average.
    for (const Case& c : {Case{-1, 0.5f}, Case{0, 0.25f}, Case{1, 0.75f}, Case{5, 0.5f}}) {
        DetectorParameters p;
        p.inputChannel = c.channel;
        setParameters(p);
        const auto levels = run(std::vector<float>(512, 0.25f), std::vector<float>(512, 0.75f));
        EXPECT_NEAR(levels.envelopeDb, toDb(c.expected), 1e-3) << c.channel;
    }
}

// 5000 frames against a 1024-frame preparation go through in pieces: the peak from the first piece
// still shows, and the envelope ends on the 0.1 that follows.
TEST_F(DetectionPathTest, ABufferLongerThanPreparedIsMeasuredWhole) {
    std::vector<float> signal(5000, 0.1f);
    signal[40] = 0.9f;  // in the first piece
    const auto levels = run(signal);
    EXPECT_NEAR(levels.peakDb, toDb(0.9), 1e-3);
    EXPECT_NEAR(levels.envelopeDb, toDb(0.1), 1e-3);
}

TEST_F(DetectionPathTest, TheGainStageFeedsTheRingOnlyWhenProcessing) {
    // Room for 65536 frames, far more than the 4096 written here.
    PassthroughRing ring(65536, 0);
    DetectorParameters p;
    p.thresholdDb = -30;
    p.ratio = 4;
    p.kneeDb = 0;
    // p is not published yet, so this run uses the defaults set in SetUp.
    run(std::vector<float>(512, 0.5f), {}, &ring);
    EXPECT_EQ(ring.availableFrames(), 0);  // processAudio off

    p.processAudio = true;
    setParameters(p);
    for (int k = 0; k < 8; ++k) run(std::vector<float>(512, 0.5f), {}, &ring);
    // Eight buffers of 512 frames: 4096 frames in the ring.
    EXPECT_EQ(ring.availableFrames(), 8 * 512);
    const double reductionDb = CompressorCurve::gainReductionDb(toDb(0.5), -30, 4, 0);
    // A steady 0.5 (-6.02 dB) above the -30 dB threshold at ratio 4 is turned down by the curve's
    // reduction, applied as 10^(-reduction/20).
    EXPECT_NEAR(path.appliedGain(), std::pow(10.0, -reductionDb / 20), 1e-4);
}

TEST_F(DetectionPathTest, ABrokenBufferIsSilenceAndTheNextCleanOneReadsAsUsual) {
    std::vector<float> broken(512, 0.5f);
    broken[3] = std::nanf("");
    const auto during = run(broken);
    // The NaN buffer is measured as silence and counted once as rejected.
    EXPECT_LE(during.envelopeDb, -120);
    EXPECT_EQ(path.rejectedBuffers(), 1);
    const auto after = run(std::vector<float>(512, 0.5f));
    EXPECT_NEAR(after.envelopeDb, toDb(0.5), 1e-3);
}

}  // namespace
}  // namespace hushnow
