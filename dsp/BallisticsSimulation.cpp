/*
 * Simulates the level detector on a synthetic test: triangular noise at quietDb, a burst at
 * burstDb, then quiet again. Each sample runs through peak and RMS followers and the live
 * trigger's hold timing. run() thins both envelopes into plot points and records the peak–RMS gap,
 * the longest stretch over threshold and the show and clear times. summary() turns those into one
 * sentence, and help() explains the plot. lengthSeconds sizes the run so that four release times
 * and the hold-off fit after the burst.
 */
#include "dsp/BallisticsSimulation.h"

#include "dsp/HoldTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hushnow {

namespace {

// The floor on a time constant, so a zero or negative setting still gives a finite coefficient.
constexpr double shortestTimeSeconds = 0.0001;
// Keeps log10 finite: the lowest level reported is −140 dB.
constexpr double floorLinear = 1e-7;
constexpr double longestSeconds = 16;
constexpr double shortestSeconds = 4;
constexpr int pointsPerCurve = 500;
// The gap is read this far into the burst, once both detectors have settled.
constexpr double gapAt = 0.8;

// The per-sample one-pole coefficient e^(−dt/τ). With ms = 10 and dt = 1/48000 this is e^(−1/480)
// ≈ 0.9979; values closer to 1 move more slowly.
double coefficient(double ms, double dt) { return std::exp(-dt / std::max(ms / 1000, shortestTimeSeconds)); }

double toDb(double x) { return 20 * std::log10(std::max(x, floorLinear)); }

// One step of a one-pole follower: attack while below its input, release otherwise.
double follow(double envelope, double input, double attack, double release) {
    const double c = envelope < input ? attack : release;
    return c * envelope + (1 - c) * input;
}

// The test's noise: a 64-bit linear congruential generator, two steps per
// sample summed into triangular noise of unit RMS.
class TriangularNoise {
public:
    explicit TriangularNoise(std::uint64_t seed) : state_(seed) {}
    double next() {
        const double u1 = step();
        const double u2 = step();
        // Each step is uniform with variance 1/12, so the pair sums to variance 1/6. Multiplying
        // by √6 brings it to variance 1, that is, unit RMS.
        return ((u1 - 0.5) + (u2 - 0.5)) * std::sqrt(6.0);
    }

private:
    double step() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state_ >> 33) & 0xFFFF) / 65535.0;
    }
    std::uint64_t state_;
};

std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Truncates toward zero, so 12.9 ms prints as "12".
std::string wholeMs(double ms) { return std::to_string(static_cast<long long>(std::trunc(ms))); }

}  // namespace

double BallisticsSimulation::lengthSeconds(const Inputs& in) {
    // Four release times plus the hold-off leave room for the envelope to fall and the clear to
    // land after the burst. The result is then clamped to between 4 and 16 seconds.
    const double t = (4 * in.releaseMs + in.holdOffMs) / 1000 + burstStart + burstLength + 0.4;
    if (!(t > shortestSeconds)) return shortestSeconds;  // also a time that is not a number
    return std::min(t, longestSeconds);
}

BallisticsSimulation::Result BallisticsSimulation::run(const Inputs& in) {
    Result result;
    result.lengthSeconds = lengthSeconds(in);
    const double dt = 1 / sampleRate;
    const long n = static_cast<long>(std::llround(result.lengthSeconds * sampleRate));
    // Thins the plot to about 500 points. For n = 240000, every = 480, and i = 0…n gives 501
    // points, within the reserved n/every + 2. Short runs keep every sample.
    const long every = n < 1000 ? 1 : n / pointsPerCurve;
    result.chosen.reserve(static_cast<std::size_t>(n / every + 2));
    result.other.reserve(static_cast<std::size_t>(n / every + 2));

    const double attack = coefficient(in.attackMs, dt);
    const double release = coefficient(in.releaseMs, dt);
    const double window = coefficient(in.rmsWindowMs, dt);
    const double quiet = std::pow(10.0, quietDb / 20);
    const double loud = std::pow(10.0, burstDb / 20);
    const bool rmsChosen = in.mode == DetectorMode::rms;

    TriangularNoise noise(seed);
    // Both detectors start settled on the quiet room.
    double peak = quiet;
    double rms = quiet;
    double meanSquare = quiet * quiet;

    std::optional<double> overSince;
    std::optional<double> underSince;
    bool triggered = false;
    bool gapTaken = false;

    // Inclusive of n, so the last point lies at the full length.
    for (long i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) * dt;
        const bool inBurst = burstStart <= t && t < burstStart + burstLength;
        const double x = noise.next() * (inBurst ? loud : quiet);

        peak = follow(peak, std::abs(x), attack, release);
        // A one-pole mean square over the RMS window. Its square root then passes through the same
        // attack and release as peak, giving the two smoothers in a row that help() describes.
        meanSquare = window * meanSquare + (1 - window) * x * x;
        rms = follow(rms, std::sqrt(meanSquare), attack, release);

        const double peakDb = toDb(peak);
        const double rmsDb = toDb(rms);
        const double level = rmsChosen ? rmsDb : peakDb;
        if (i % every == 0) {
            result.chosen.push_back({t, level});
            result.other.push_back({t, rmsChosen ? peakDb : rmsDb});
            // The gap is read at the first plotted point at or after 80% of the burst, and only
            // once.
            if (!gapTaken && t >= burstStart + gapAt * burstLength) {
                result.gapDb = peakDb - rmsDb;
                gapTaken = true;
            }
        }

        // The live trigger's holds, sample by sample.
        if (level >= in.thresholdDb) {
            underSince.reset();
            if (!overSince) overSince = t;
            result.longestOverSeconds = std::max(result.longestOverSeconds, t - *overSince);
            result.reachedThreshold = true;
            // holdElapsed decides from the over-start time; showSeconds is the sample where the
            // hold is met. A later re-trigger overwrites it.
            if (!triggered && holdElapsed(*overSince, t, in.holdOnMs)) {
                triggered = true;
                result.showSeconds = t;
                // A clear before this show belongs to an earlier one.
                result.clearSeconds.reset();
            }
        } else {
            overSince.reset();
            if (!underSince) underSince = t;
            // Clearing re-arms the trigger, so the level going back over the threshold can show
            // again.
            if (triggered && holdElapsed(*underSince, t, in.holdOffMs)) {
                triggered = false;
                result.clearSeconds = t;
            }
        }
    }
    return result;
}

std::string BallisticsSimulation::summary(const Inputs& in, const std::string& actionNoun) {
    // A threshold outside the test's range cannot be met or left. The empty Result is never read,
    // because the other overload answers from the threshold alone.
    if (in.thresholdDb >= burstDb || in.thresholdDb <= quietDb) return summary(in, Result{}, actionNoun);
    return summary(in, run(in), actionNoun);
}

std::string BallisticsSimulation::summary(const Inputs& in, const Result& r, const std::string& actionNoun) {
    if (in.thresholdDb >= burstDb)
        return actionNoun + " would never trigger: your threshold is set louder than this test.";
    if (in.thresholdDb <= quietDb)
        return actionNoun + " would never switch off: your threshold is quieter than an empty room.";

    // reachedThreshold separates a hold that is too long from an envelope too slow ever to get
    // there.
    if (!r.showSeconds) {
        // The envelope got there, but not for as long as the sign waits.
        if (r.reachedThreshold)
            return actionNoun + " would never trigger: the room stays over the threshold for only " +
                   format("%.1f", r.longestOverSeconds) + " s, less than the " + wholeMs(in.holdOnMs) +
                   " ms it has to wait (Show after).";
        // In RMS mode a window longer than the attack is named as the slower stage.
        const std::string what = in.mode == DetectorMode::rms && in.rmsWindowMs > in.attackMs
                                     ? "the " + wholeMs(in.rmsWindowMs) + " ms RMS window"
                                     : "the " + wholeMs(in.attackMs) + " ms attack";
        return actionNoun + " would never trigger: " + what +
               " is too slow for the detector to reach the threshold in two seconds.";
    }

    // The gap is mentioned only above 1 dB, rounded to whole dB.
    const std::string extra = r.gapDb > 1 ? format(" Peak sits %.0f dB above RMS on this signal.", r.gapDb) : "";
    const std::string shows =
        actionNoun + " triggers " + format("%.1f", *r.showSeconds - burstStart) + " s after the room gets loud, and ";
    if (!r.clearSeconds) return shows + "stays on." + extra;
    // A re-trigger inside the burst may clear before the burst ends.
    const double afterQuiet = *r.clearSeconds - burstStart - burstLength;
    // The 0.05 s margin counts a clear just before the burst ends as "after". A clear 0.03 s early
    // gives afterQuiet −0.03, which falls through to the next line and prints "0.0 s after".
    if (afterQuiet <= -0.05) return shows + "clears " + format("%.1f", -afterQuiet) + " s before it quietens." + extra;
    return shows + "clears " + format("%.1f", std::max(afterQuiet, 0.0)) + " s after it quietens." + extra;
}

std::string BallisticsSimulation::help(DetectorMode mode) {
    const std::string common =
        "A made-up test: the room jumps from quiet to loud for two seconds, then goes quiet again. The green line "
        "is the envelope, which is what an envelope follower makes of that. ";
    if (mode == DetectorMode::rms)
        return common +
               "RMS smooths the signal over its window before the attack and release get to it. Two smoothers in a "
               "row give a rounded envelope that can fall short of the top.";
    return common +
           "Peak follows the test directly, so the attack and release are the only things shaping the envelope and "
           "it reaches the full level.";
}

}  // namespace hushnow
