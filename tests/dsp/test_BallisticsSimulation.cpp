/*
 * Tests the detector-ballistics preview. summary turns a set of Inputs into a one-sentence
 * verdict. run produces two sampled level curves, one for the chosen detector and one for the
 * other, plus optional show and clear times. lengthSeconds sets how long the simulated signal
 * lasts. The cases pin the wording of each verdict, require that a re-trigger's clear never comes
 * before its show, check that runs repeat exactly, and show how the run grows with release and
 * hide delay.
 */
#include "dsp/BallisticsSimulation.h"

#include <gtest/gtest.h>

#include <string>

namespace hushnow {
namespace {

using Inputs = BallisticsSimulation::Inputs;

// Fast peak detector with no hold delays, where only the threshold varies; the verdict cases and
// the length test start from it.
Inputs peakFast(double thresholdDb) {
    return {.mode = DetectorMode::peak,
            .attackMs = 1,
            .releaseMs = 50,
            .rmsWindowMs = 300,
            .holdOnMs = 0,
            .holdOffMs = 0,
            .thresholdDb = thresholdDb};
}

TEST(BallisticsSimulation, Verdicts) {
    struct Case {
        const char* name;
        Inputs inputs;
        std::string summary;
    };
    // RMS detector with a 1000 ms window and a 500 ms attack; its expected summary blames the
    // window, the slower of the two.
    Inputs rmsSlow{.mode = DetectorMode::rms,
                   .attackMs = 500,
                   .releaseMs = 500,
                   .rmsWindowMs = 1000,
                   .holdOnMs = 0,
                   .holdOffMs = 0,
                   .thresholdDb = -21};
    // The attack is the slower one: it takes the blame.
    Inputs attackSlow = rmsSlow;
    // Raising the attack to 1000 ms, above a 50 ms window, moves the blame to the attack; the
    // threshold also moves to -20.5.
    attackSlow.attackMs = 1000;
    attackSlow.rmsWindowMs = 50;
    attackSlow.thresholdDb = -20.5;
    // A 5000 ms show-after hold on a peak detector; the expected text says the room is over the
    // threshold for only 3.2 s, so the hold is never met.
    Inputs longShowAfter{.mode = DetectorMode::peak,
                         .attackMs = 1,
                         .releaseMs = 600,
                         .rmsWindowMs = 300,
                         .holdOnMs = 5000,
                         .holdOffMs = 0,
                         .thresholdDb = -30};
    // Thresholds of -10 and -20 both read as louder than the test, so a threshold at the burst's
    // own level does not trigger. A threshold of -60 lies below the empty room, so the sign never
    // clears.
    const Case cases[] = {
        {"louder than the test", peakFast(-10),
         "The sign would never trigger: your threshold is set louder than this test."},
        {"at the burst's level", peakFast(-20),
         "The sign would never trigger: your threshold is set louder than this test."},
        {"quieter than the room", peakFast(-60),
         "The sign would never switch off: your threshold is quieter than an empty room."},
        {"fast peak", peakFast(-30),
         "The sign triggers 0.0 s after the room gets loud, and clears 0.1 s after it quietens. Peak sits 5 dB "
         "above RMS on this signal."},
        {"RMS window slower than the attack", rmsSlow,
         "The sign would never trigger: the 1000 ms RMS window is too slow for the detector to reach the threshold "
         "in two seconds."},
        {"attack slower than the RMS window", attackSlow,
         "The sign would never trigger: the 1000 ms attack is too slow for the detector to reach the threshold in "
         "two seconds."},
        {"show-after longer than the loud stretch", longShowAfter,
         "The sign would never trigger: the room stays over the threshold for only 3.2 s, less than the 5000 ms it "
         "has to wait (Show after)."},
    };
    // This two-argument summary runs the simulation itself; the subject string opens every
    // sentence.
    for (const Case& c : cases) EXPECT_EQ(BallisticsSimulation::summary(c.inputs, "The sign"), c.summary) << c.name;
}

TEST(BallisticsSimulation, AReTriggerIsClearedAfterItsOwnShow) {
    // The RMS envelope hovers at the threshold and crosses it more than once.
    const Inputs in{.mode = DetectorMode::rms,
                    .attackMs = 1,
                    .releaseMs = 50,
                    .rmsWindowMs = 50,
                    .holdOnMs = 0,
                    .holdOffMs = 0,
                    .thresholdDb = -20.04};
    const auto r = BallisticsSimulation::run(in);
    ASSERT_TRUE(r.showSeconds);
    // A run may report no clear at all; only a reported clear is checked against the show time.
    if (r.clearSeconds) {
        EXPECT_GE(*r.clearSeconds, *r.showSeconds);
    }
    // The three-argument summary formats a result already computed, so it reuses r instead of
    // simulating again.
    EXPECT_EQ(BallisticsSimulation::summary(in, r, "The sign"),
              "The sign triggers 1.9 s after the room gets loud, and clears 0.0 s after it quietens. Peak sits 5 dB "
              "above RMS on this signal.");
}

TEST(BallisticsSimulation, LengthFollowsTheReleaseAndHideDelay) {
    Inputs in = peakFast(-30);
    // A 50 ms release with no hide delay gives 4 s. A 500 ms release with a 1000 ms hide delay
    // gives 5.8 s. A 3000 ms release with a 10000 ms hide delay gives 16 s.
    EXPECT_EQ(BallisticsSimulation::lengthSeconds(in), 4);
    in.releaseMs = 500;
    in.holdOffMs = 1000;
    EXPECT_DOUBLE_EQ(BallisticsSimulation::lengthSeconds(in), 5.8);
    in.releaseMs = 3000;
    in.holdOffMs = 10000;
    EXPECT_EQ(BallisticsSimulation::lengthSeconds(in), 16);
    const auto r = BallisticsSimulation::run(in);
    // 16 s at 8000 per second, a point every 256 samples, both ends included.
    EXPECT_EQ(r.chosen.size(), 501u);
    // The other detector's curve is sampled at the same points as the chosen one.
    EXPECT_EQ(r.other.size(), r.chosen.size());
    EXPECT_DOUBLE_EQ(r.chosen.back().seconds, 16);
}

TEST(BallisticsSimulation, SameInputsSameCurves) {
    const Inputs in{.mode = DetectorMode::rms,
                    .attackMs = 30,
                    .releaseMs = 400,
                    .rmsWindowMs = 200,
                    .holdOnMs = 300,
                    .holdOffMs = 800,
                    .thresholdDb = -32};
    const auto a = BallisticsSimulation::run(in);
    const auto b = BallisticsSimulation::run(in);
    ASSERT_EQ(a.chosen.size(), b.chosen.size());
    // Exact equality, not a tolerance: the curves must be reproducible from the inputs alone.
    for (std::size_t i = 0; i < a.chosen.size(); ++i) EXPECT_EQ(a.chosen[i].levelDb, b.chosen[i].levelDb);
    EXPECT_EQ(a.showSeconds, b.showSeconds);
    EXPECT_EQ(a.clearSeconds, b.clearSeconds);
}

TEST(BallisticsSimulation, StartsSettledOnTheQuietRoomAndReachesTheBurst) {
    const auto r = BallisticsSimulation::run(peakFast(-30));
    // The first point lies within 10 dB of -55, so the detector starts already settled on the
    // quiet room.
    EXPECT_NEAR(r.chosen.front().levelDb, -55, 10);
    // The loop starts from -140 dB and keeps the highest level found on the curve.
    double top = -140;
    for (const auto& p : r.chosen) top = std::max(top, p.levelDb);
    // The peak follower rides the noise's peaks, above its -20 dB RMS.
    EXPECT_GT(top, -20);
    // The other curve is the RMS detector, smoother and lower.
    double otherTop = -140;
    for (const auto& p : r.other) otherTop = std::max(otherTop, p.levelDb);
    EXPECT_LT(otherTop, top);
}

TEST(BallisticsSimulation, HelpNamesTheDetector) {
    // Only a phrase naming each detector is checked, so the rest of the help wording can change.
    EXPECT_NE(BallisticsSimulation::help(DetectorMode::rms).find("RMS smooths"), std::string::npos);
    EXPECT_NE(BallisticsSimulation::help(DetectorMode::peak).find("Peak follows"), std::string::npos);
}

}  // namespace
}  // namespace hushnow
