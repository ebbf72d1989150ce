#include "dsp/EnvelopeFollower.h"

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

constexpr auto relaxed = std::memory_order_relaxed;

double smoothingCoefficient(double sampleRate, double timeMs) {
    return std::exp(-1.0 / (sampleRate * std::max(timeMs, 0.01) / 1000.0));
}

}  // namespace

void EnvelopeFollower::configure(double sampleRate, DetectorMode mode, double attackMs, double releaseMs,
                                 double rmsWindowMs) {
    const double sr = sampleRate > 1 ? sampleRate : 1;
    sampleRate_.store(sr, relaxed);
    mode_.store(mode, relaxed);
    attackMs_.store(attackMs, relaxed);
    releaseMs_.store(releaseMs, relaxed);
    rmsWindowMs_.store(rmsWindowMs, relaxed);
    attackCoeff_.store(smoothingCoefficient(sr, attackMs), relaxed);
    releaseCoeff_.store(smoothingCoefficient(sr, releaseMs), relaxed);
    rmsWindowCoeff_.store(smoothingCoefficient(sr, rmsWindowMs), relaxed);
}

void EnvelopeFollower::reset() {
    envelope_.store(0, relaxed);
    meanSquare_.store(0, relaxed);
    resetPending_.store(true, std::memory_order_release);
}

EnvelopeFollower::State EnvelopeFollower::takeState() {
    if (resetPending_.exchange(false, std::memory_order_acquire)) return {0, 0};
    return {envelope_.load(relaxed), meanSquare_.load(relaxed)};
}

EnvelopeFollower::Levels EnvelopeFollower::process(const float* samples, int count) {
    if (count < 1) {
        const bool cleared = resetPending_.load(std::memory_order_acquire);
        return {toDb(cleared ? 0 : envelope_.load(relaxed)), -120};
    }

    float peak = 0;
    for (int n = 0; n < count; ++n) peak = std::max(peak, std::fabs(samples[n]));

    const double attack = attackCoeff_.load(relaxed);
    const double release = releaseCoeff_.load(relaxed);
    auto [envelope, meanSquare] = takeState();

    if (mode_.load(relaxed) == DetectorMode::rms) {
        const double window = rmsWindowCoeff_.load(relaxed);
        for (int n = 0; n < count; ++n) {
            const double x = samples[n];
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
    envelope_.store(envelope, relaxed);
    meanSquare_.store(meanSquare, relaxed);
    return {toDb(envelope), toDb(peak)};
}

double EnvelopeFollower::processLevel(double level, double dt) {
    // A negative step would make the coefficients exceed 1 and the envelope diverge.
    const double step = std::max(dt, 0.0);
    const double a = std::exp(-step / std::max(attackMs_.load(relaxed) / 1000, 0.0001));
    const double r = std::exp(-step / std::max(releaseMs_.load(relaxed) / 1000, 0.0001));
    auto [envelope, meanSquare] = takeState();
    const double c = envelope < level ? a : r;
    envelope = envelope * c + level * (1 - c);
    envelope_.store(envelope, relaxed);
    meanSquare_.store(meanSquare, relaxed);
    return toDb(envelope);
}

double EnvelopeFollower::toDb(double x) { return 20 * std::log10(std::max(x, 1e-7)); }

}  // namespace hushnow
