/*
 * Checks EnvelopeFollower, which turns blocks of samples into an envelope level and a block peak
 * in dB. Rises are smoothed with the attack time and falls with the release time, and in RMS mode
 * the mean square is first smoothed over the RMS window. Results are compared against closed forms
 * of one-pole smoothing with coefficient e^(−1/(rate·time)). The tests cover the unconfigured
 * state, configure keeping the envelope while reset clears it, clamping of degenerate rates and
 * times, the time-stepped processLevel, and configure and reset racing with process on another
 * thread.
 */
#include "dsp/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace hushnow {
namespace {

// Per-sample coefficients e^(−1/(rate·time)) at 48 kHz, rounded to six places: 20 ms is e^(−1/960)
// ≈ 0.998959, 400 ms is e^(−1/19200) and 300 ms is e^(−1/14400).
constexpr double attack20At48k = 0.998959;
constexpr double release400At48k = 0.999948;
constexpr double window300At48k = 0.999931;

// The inverse of toDb: −20 dB gives 0.1 and 0 dB gives 1.
double linear(double db) { return std::pow(10.0, db / 20); }

// toDb is 20·log10 of the amplitude; zero and negative amplitudes, whose logarithm is −∞ or
// undefined, read −140 instead.
TEST(EnvelopeFollower, ToDbFloorsAtMinus140) {
    EXPECT_DOUBLE_EQ(EnvelopeFollower::toDb(1.0), 0.0);
    EXPECT_DOUBLE_EQ(EnvelopeFollower::toDb(0.1), -20.0);
    EXPECT_DOUBLE_EQ(EnvelopeFollower::toDb(0.0), -140.0);
    EXPECT_DOUBLE_EQ(EnvelopeFollower::toDb(-1.0), -140.0);
}

TEST(EnvelopeFollower, StartsWithTheDefaultSettings) {
    EnvelopeFollower f;
    EXPECT_EQ(f.mode(), DetectorMode::rms);
    EXPECT_EQ(f.attackMs(), 20);
    EXPECT_EQ(f.releaseMs(), 400);
    EXPECT_EQ(f.rmsWindowMs(), 300);
}

TEST(EnvelopeFollower, UnconfiguredFollowsItsInputInstantly) {
    EnvelopeFollower f;
    const float block[] = {0.2f, 0.5f, -0.25f};
    const auto levels = f.process(block, 3);
    // RMS mode with every coefficient 0: the envelope is |last sample|.
    EXPECT_NEAR(levels.envelopeDb, EnvelopeFollower::toDb(0.25), 1e-9);
    // peakDb is the largest magnitude in the block, here 0.5, not the magnitude of the last
    // sample.
    EXPECT_NEAR(levels.peakDb, EnvelopeFollower::toDb(0.5), 1e-6);
}

// A zero sample after an envelope of 1 leaves 1·0.999948, and one sample of 1 after reset gives 1
// − 0.998959 ≈ 0.00104.
TEST(EnvelopeFollower, PeakModeRisesWithTheAttackAndFallsWithTheRelease) {
    EnvelopeFollower f;
    const float one = 1.0f;
    f.process(&one, 1);  // unconfigured: envelope jumps to 1
    // Configure keeps the envelope of 1 from the unconfigured step, so the release starts from
    // there.
    f.configure(48000, DetectorMode::peak, 20, 400, 300);
    const float zero = 0.0f;
    EXPECT_NEAR(linear(f.process(&zero, 1).envelopeDb), release400At48k, 1e-6);

    f.reset();
    const auto rising = f.process(&one, 1);
    EXPECT_NEAR(linear(rising.envelopeDb), 1 - attack20At48k, 1e-6);
    // The block's peak is 1, so it reads 0 dB even though the envelope has barely risen.
    EXPECT_NEAR(rising.peakDb, 0.0, 1e-12);
}

TEST(EnvelopeFollower, RmsModeSmoothsTheMeanSquareThenFollowsItsRoot) {
    EnvelopeFollower f;
    f.configure(48000, DetectorMode::rms, 20, 400, 300);
    const float block[] = {-1.0f};
    // The rounded example coefficients are too coarse for 1 − w; use the exact ones.
    const double w = std::exp(-1 / (48000 * 0.3)), a = std::exp(-1 / (48000 * 0.02));
    EXPECT_NEAR(w, window300At48k, 5e-7);
    // One sample of −1 squares to 1, so the mean square goes from 0 to 1 − w ≈ 6.9e-5 and its root
    // r ≈ 0.0083. The envelope then attacks from 0 towards r, reaching r·(1 − a).
    const double r = std::sqrt(1 - w);
    EXPECT_NEAR(linear(f.process(block, 1).envelopeDb), r * (1 - a), 1e-12);
}

TEST(EnvelopeFollower, ConfigureKeepsTheEnvelope) {
    EnvelopeFollower f;
    const float half = 0.5f;
    f.process(&half, 1);
    f.configure(48000, DetectorMode::peak, 5, 50, 10);
    EXPECT_NEAR(f.process(nullptr, 0).envelopeDb, EnvelopeFollower::toDb(0.5), 1e-9);
}

// Rates at or below 0 behave as 1 Hz, and attack times at or below 0 behave as 0.01 ms; each case
// is compared with a follower configured at that minimum.
TEST(EnvelopeFollower, DegenerateRatesAndTimesAreRaisedToTheirMinimum) {
    struct Case {
        const char* name;
        double rate, attackMs;
        double sameRate, sameAttackMs;
    };
    for (const Case& c :
         {Case{"rate 0", 0, 1000, 1, 1000}, Case{"negative rate", -48000, 1000, 1, 1000},
          Case{"attack 0 ms", 48000, 0, 48000, 0.01}, Case{"negative attack", 48000, -5, 48000, 0.01}}) {
        EnvelopeFollower a, b;
        a.configure(c.rate, DetectorMode::peak, c.attackMs, 400, 300);
        b.configure(c.sameRate, DetectorMode::peak, c.sameAttackMs, 400, 300);
        const float one = 1.0f;
        EXPECT_DOUBLE_EQ(a.process(&one, 1).envelopeDb, b.process(&one, 1).envelopeDb) << c.name;
    }
    EnvelopeFollower atOneHertz;
    // At 1 Hz a 1000 ms attack is one sample long, so the coefficient is e^(−1) and one sample of
    // 1 reaches 1 − e^(−1) ≈ 0.632.
    atOneHertz.configure(0, DetectorMode::peak, 1000, 1000, 1000);
    EXPECT_DOUBLE_EQ(atOneHertz.sampleRate(), 1.0);
    const float one = 1.0f;
    EXPECT_NEAR(linear(atOneHertz.process(&one, 1).envelopeDb), 1 - std::exp(-1.0), 1e-12);
}

TEST(EnvelopeFollower, EmptyBlockReportsTheEnvelopeAndChangesNothing) {
    EnvelopeFollower f;
    f.configure(48000, DetectorMode::rms, 20, 400, 300);
    const float block[] = {0.8f, -0.8f, 0.8f, -0.8f};
    const double after = f.process(block, 4).envelopeDb;
    const auto empty = f.process(block, 0);
    EXPECT_DOUBLE_EQ(empty.envelopeDb, after);
    // An empty block has no samples to measure, and its peak reads −120 rather than the −140 floor
    // of toDb.
    EXPECT_EQ(empty.peakDb, -120.0);
    // Nothing moved: the next block continues from the same state.
    EnvelopeFollower twin;
    twin.configure(48000, DetectorMode::rms, 20, 400, 300);
    twin.process(block, 4);
    EXPECT_DOUBLE_EQ(f.process(block, 4).envelopeDb, twin.process(block, 4).envelopeDb);
}

TEST(EnvelopeFollower, SilenceAfterResetReadsMinus140) {
    EnvelopeFollower f;
    f.configure(48000, DetectorMode::rms, 20, 400, 300);
    std::vector<float> loud(256, 0.9f);
    f.process(loud.data(), 256);
    f.reset();
    // Reset sets the envelope to 0, which toDb floors at −140.
    EXPECT_EQ(f.process(nullptr, 0).envelopeDb, -140.0);
    std::vector<float> silence(256, 0.0f);
    const auto levels = f.process(silence.data(), 256);
    EXPECT_EQ(levels.envelopeDb, -140.0);
    // A silent block's peak is 0 and so also floors at −140, unlike the −120 reported for an empty
    // block.
    EXPECT_EQ(levels.peakDb, -140.0);
    // The mean square was cleared too: a small signal rises from nothing.
    EnvelopeFollower fresh;
    fresh.configure(48000, DetectorMode::rms, 20, 400, 300);
    std::vector<float> quiet(256, 0.01f);
    EXPECT_DOUBLE_EQ(f.process(quiet.data(), 256).envelopeDb, fresh.process(quiet.data(), 256).envelopeDb);
}

TEST(EnvelopeFollower, ProcessLevelStepsTowardsTheLevel) {
    EnvelopeFollower f;
    f.configure(48000, DetectorMode::rms, 20, 400, 300);
    // Rising uses the attack time: 1 − e^(−dt/τ).
    EXPECT_NEAR(linear(f.processLevel(1.0, 0.02)), 1 - std::exp(-1.0), 1e-9);
    // dt 0: the envelope does not move.
    const double held = f.processLevel(0.0, 0.0);
    EXPECT_NEAR(linear(held), 1 - std::exp(-1.0), 1e-9);
    // Falling uses the release time.
    EXPECT_NEAR(linear(f.processLevel(0.0, 0.4)), (1 - std::exp(-1.0)) * std::exp(-1.0), 1e-9);
}

// Times of 0 are raised to 0.1 ms, so a step of 0.05 ms is half a time constant and 0.5 climbs to
// 0.5·(1 − e^(−0.5)) ≈ 0.197 in both followers.
TEST(EnvelopeFollower, ProcessLevelClampsTimesToATenthOfAMillisecond) {
    EnvelopeFollower zero, tenth;
    zero.configure(48000, DetectorMode::peak, 0, 0, 300);
    tenth.configure(48000, DetectorMode::peak, 0.1, 0.1, 300);
    EXPECT_DOUBLE_EQ(zero.processLevel(0.5, 0.00005), tenth.processLevel(0.5, 0.00005));
    // A dt of 0 holds the value left by the step just above.
    EXPECT_NEAR(linear(tenth.processLevel(0.5, 0.0)), 0.5 * (1 - std::exp(-0.5)), 1e-9);
}

TEST(EnvelopeFollower, ProcessLevelIgnoresANegativeStep) {
    EnvelopeFollower f;
    f.configure(48000, DetectorMode::rms, 20, 400, 300);
    const double before = f.processLevel(0.5, 0.01);
    // A negative dt leaves the envelope where the 0.01 s step put it instead of moving it.
    EXPECT_DOUBLE_EQ(f.processLevel(0.0, -1.0), before);
}

TEST(EnvelopeFollower, ConfigureAndResetWhileAnotherThreadProcesses) {
    // Every value is seen whole (no torn doubles, no NaN), and a reset made
    // after the last block reads as silence.
    EnvelopeFollower f;
    f.configure(48000, DetectorMode::rms, 20, 400, 300);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> block(256, 0.5f);
        while (!stop.load()) {
            const auto levels = f.process(block.data(), 256);
            ASSERT_FALSE(std::isnan(levels.envelopeDb));
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Alternates rates of 44.1 and 48 kHz, both detector modes and attacks of 1 to 50 ms, so
        // the audio thread sees settings change mid-stream.
        f.configure(i % 2 ? 44100 : 48000, i % 3 ? DetectorMode::rms : DetectorMode::peak, 1 + i % 50, 400, 300);
        f.reset();
    }
    stop = true;
    audio.join();
    // Reset after the join, so no block can run between it and the check.
    f.reset();
    EXPECT_EQ(f.process(nullptr, 0).envelopeDb, -140.0);
}

}  // namespace
}  // namespace hushnow
