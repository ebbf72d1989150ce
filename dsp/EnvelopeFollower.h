#pragma once

#include "dsp/DetectorMode.h"

namespace hushnow {

// One-pole attack/release envelope follower in dBFS, peak or RMS.
//
// A plain processor, owned by one thread: whoever processes also configures
// and resets it. Another thread hands it new coefficients as a whole Setup,
// which the owner adopts between blocks.
class EnvelopeFollower {
public:
    struct Levels {
        double envelopeDb;
        double peakDb;
    };

    // The times and the coefficients they give at a rate. Built anywhere (it
    // is a value); adopted by the follower's own thread.
    struct Setup {
        double sampleRate = 48000;
        DetectorMode mode = DetectorMode::rms;
        double attackMs = 20;
        double releaseMs = 400;
        double rmsWindowMs = 300;
        // 0: the envelope follows its input instantly.
        double attackCoeff = 0;
        double releaseCoeff = 0;
        double rmsWindowCoeff = 0;

        // Sample rates at or below 1 count as 1 Hz; times at or below 0.01 ms
        // as 0.01 ms.
        static Setup make(double sampleRate, DetectorMode mode, double attackMs, double releaseMs, double rmsWindowMs);
        friend bool operator==(const Setup&, const Setup&) = default;
    };

    EnvelopeFollower() = default;  // coefficients 0: follows its input instantly

    // Takes new coefficients. Leaves the envelope where it is, so a change of
    // attack or release mid-stream does not make the level jump.
    void adopt(const Setup& setup) { setup_ = setup; }
    void configure(double sampleRate, DetectorMode mode, double attackMs, double releaseMs, double rmsWindowMs) {
        adopt(Setup::make(sampleRate, mode, attackMs, releaseMs, rmsWindowMs));
    }
    // Brings the envelope back to silence; coefficients and times stay.
    void reset() {
        envelope_ = 0;
        meanSquare_ = 0;
    }

    // Advances the envelope over `count` samples; returns the envelope after
    // the last one and the block's sample peak. With no samples: the current
    // envelope and a peak of −120, and nothing changes.
    Levels process(const float* samples, int count);
    // One step towards a linear `level` over `dt` seconds (a whole block
    // stands for one value); the mode and the RMS window play no part.
    double processLevel(double level, double dt);

    // 20·log10(x), with x floored at 1e-7 (so never below −140).
    static double toDb(double x);

    const Setup& setup() const { return setup_; }
    DetectorMode mode() const { return setup_.mode; }
    double attackMs() const { return setup_.attackMs; }
    double releaseMs() const { return setup_.releaseMs; }
    double rmsWindowMs() const { return setup_.rmsWindowMs; }
    double sampleRate() const { return setup_.sampleRate; }

private:
    Setup setup_;
    double envelope_ = 0;
    double meanSquare_ = 0;
};

}  // namespace hushnow
