#pragma once

#include "dsp/DetectorMode.h"

#include <atomic>

namespace hushnow {

// One-pole attack/release envelope follower in dBFS, peak or RMS.
//
// process and processLevel run on the audio thread while the main thread may
// configure or reset. Every stored value is an atomic, so each is seen whole;
// one block may run with a mix of old and new coefficients. A reset asked for
// during a block takes effect at the start of the next one.
class EnvelopeFollower {
public:
    struct Levels {
        double envelopeDb;
        double peakDb;
    };

    EnvelopeFollower() = default;  // coefficients 0: follows its input instantly

    // Sample rates at or below 1 count as 1 Hz; times at or below 0.01 ms as
    // 0.01 ms. Leaves the envelope where it is, so a change of attack or
    // release mid-stream does not make the level jump.
    void configure(double sampleRate, DetectorMode mode, double attackMs, double releaseMs, double rmsWindowMs);
    // Brings the envelope back to silence; coefficients and times stay.
    void reset();

    // Advances the envelope over `count` samples; returns the envelope after
    // the last one and the block's sample peak. With no samples: the current
    // envelope and a peak of −120, and nothing changes.
    Levels process(const float* samples, int count);
    // One step towards a linear `level` over `dt` seconds (a whole block
    // stands for one value); the mode and the RMS window play no part.
    double processLevel(double level, double dt);

    // 20·log10(x), with x floored at 1e-7 (so never below −140).
    static double toDb(double x);

    DetectorMode mode() const { return mode_.load(std::memory_order_relaxed); }
    double attackMs() const { return attackMs_.load(std::memory_order_relaxed); }
    double releaseMs() const { return releaseMs_.load(std::memory_order_relaxed); }
    double rmsWindowMs() const { return rmsWindowMs_.load(std::memory_order_relaxed); }
    double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }

private:
    struct State {
        double envelope;
        double meanSquare;
    };
    State takeState();  // applies a pending reset

    std::atomic<double> sampleRate_{48000};
    std::atomic<double> attackCoeff_{0};
    std::atomic<double> releaseCoeff_{0};
    std::atomic<double> envelope_{0};
    std::atomic<double> rmsWindowCoeff_{0};
    std::atomic<double> meanSquare_{0};
    std::atomic<DetectorMode> mode_{DetectorMode::rms};
    std::atomic<double> attackMs_{20};
    std::atomic<double> releaseMs_{400};
    std::atomic<double> rmsWindowMs_{300};
    // Set by reset; the processing side clears its state when it sees it, so a
    // reset in the middle of a block is not overwritten by that block's result.
    std::atomic<bool> resetPending_{false};

    static_assert(std::atomic<double>::is_always_lock_free);
};

}  // namespace hushnow
