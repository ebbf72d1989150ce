/*
 * Turns attack, release and RMS-window times into one-pole smoothing coefficients, then moves a
 * stored envelope towards each sample's rectified value or running RMS, or towards one level per
 * block. The envelope and mean square carry over between calls and are reported in dB.
 */
#include "dsp/EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

double smoothingCoefficient(double sampleRate, double timeMs) {
    // Example: at 48000 Hz and 20 ms the coefficient is exp(−1/960) ≈ 0.99896, so about 63 % of a
    // step is covered in 20 ms.
    return std::exp(-1.0 / (sampleRate * std::max(timeMs, 0.01) / 1000.0));
}

}  // namespace

EnvelopeFollower::Setup EnvelopeFollower::Setup::make(double sampleRate, DetectorMode mode, double attackMs,
                                                      double releaseMs, double rmsWindowMs) {
    Setup s;
    s.sampleRate = sampleRate > 1 ? sampleRate : 1;
    s.mode = mode;
    s.attackMs = attackMs;
    s.releaseMs = releaseMs;
    s.rmsWindowMs = rmsWindowMs;
    s.attackCoeff = smoothingCoefficient(s.sampleRate, attackMs);
    s.releaseCoeff = smoothingCoefficient(s.sampleRate, releaseMs);
    s.rmsWindowCoeff = smoothingCoefficient(s.sampleRate, rmsWindowMs);
    return s;
}

EnvelopeFollower::Levels EnvelopeFollower::process(const float* samples, int count) {
    if (count < 1) return {toDb(envelope_), -120};

    float peak = 0;
    // The block peak is taken from the raw samples before any smoothing, so it reports the loudest
    // sample whatever the mode.
    for (int n = 0; n < count; ++n) peak = std::max(peak, std::fabs(samples[n]));

    const double attack = setup_.attackCoeff;
    const double release = setup_.releaseCoeff;
    double envelope = envelope_;
    double meanSquare = meanSquare_;

    if (setup_.mode == DetectorMode::rms) {
        const double window = setup_.rmsWindowCoeff;
        for (int n = 0; n < count; ++n) {
            const double x = samples[n];
            // The mean square is smoothed first with the window coefficient; its square root then
            // passes through the attack/release stage, which uses attack while rising and release
            // while falling.
            meanSquare = window * meanSquare + (1 - window) * x * x;
            const double r = std::sqrt(meanSquare);
            const double c = envelope < r ? attack : release;
            envelope = envelope * c + r * (1 - c);
        }
    } else {
        for (int n = 0; n < count; ++n) {
            const double x = std::fabs(double(samples[n]));
            const double c = envelope < x ? attack : release;
            envelope = envelope * c + x * (1 - c);
        }
    }
    envelope_ = envelope;
    meanSquare_ = meanSquare;
    return {toDb(envelope), toDb(peak)};
}

double EnvelopeFollower::processLevel(double level, double dt) {
    // A negative step would make the coefficients exceed 1 and the envelope diverge.
    const double step = std::max(dt, 0.0);
    // The coefficients come from the stored times and dt directly rather than from the Setup's
    // per-sample values, so a block of any length counts as one step.
    const double a = std::exp(-step / std::max(setup_.attackMs / 1000, 0.0001));
    const double r = std::exp(-step / std::max(setup_.releaseMs / 1000, 0.0001));
    const double c = envelope_ < level ? a : r;
    envelope_ = envelope_ * c + level * (1 - c);
    return toDb(envelope_);
}

double EnvelopeFollower::toDb(double x) { return 20 * std::log10(std::max(x, 1e-7)); }

}  // namespace hushnow
