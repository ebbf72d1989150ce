#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/BiquadCoefficients.h"
#include "dsp/DetectionFilterMode.h"

#include <atomic>
#include <vector>

namespace hushnow {

// The side-chain band-pass: a Butterworth high-pass cascade followed by a
// Butterworth low-pass cascade, 1 to 4 sections each.
//
// configure, reset and the responses run on the main thread; process runs on
// the audio thread at the same time. A new configuration reaches the audio
// thread as one whole coefficient set, and `active` as one atomic flag.
class DetectionFilter {
public:
    static constexpr int maxSectionsPerSide = 4;

    DetectionFilter() = default;  // inactive

    // voice: 300 Hz … 3500 Hz, the given corners ignored. custom: the high-pass
    // corner kept to 20 … 2000 Hz, the low-pass to 500 … 18000 Hz, in either
    // order. off and trained: 20 Hz … 20 kHz and inactive. The sample rate is
    // at least 8000 and the sections per side 1 … 4. Keeps the history when
    // the number of sections stays the same, so moving a corner does not click.
    void configure(DetectionFilterMode mode, double highpassHz, double lowpassHz, int sectionsPerSide,
                   double sampleRate);
    // Clears the history of every section before the next block.
    void reset();

    // Audio thread. Filters in place; does nothing while inactive.
    void process(float* samples, int count);

    // Response of the configured cascades in dB; 0 while inactive.
    double responseDb(double atHz) const;
    // The response a band-pass with these parameters would have, ignoring the
    // mode's corner limits and the 8000 Hz minimum rate (for previewing).
    static double responseDb(double atHz, double highpassHz, double lowpassHz, int sectionsPerSide, double sampleRate);

    // Sections per side for a slope in dB per octave: each section adds 12.
    // Below 12 → 1; 12 … 47 → slope / 12 rounded down; 48 and above → 4.
    static int sectionsPerSideForSlope(int slopeDbPerOctave);

    DetectionFilterMode mode() const { return mode_; }
    double highpassHz() const { return highpassHz_; }
    double lowpassHz() const { return lowpassHz_; }
    int sectionsPerSide() const { return sectionsPerSide_; }
    double sampleRate() const { return sampleRate_; }
    bool isActive() const { return active_.load(std::memory_order_relaxed); }
    const std::vector<BiquadCoefficients>& highpassCoefficients() const { return highpassCoefficients_; }
    const std::vector<BiquadCoefficients>& lowpassCoefficients() const { return lowpassCoefficients_; }

private:
    // High-pass sections first, then low-pass ones.
    BiquadCascade sections_;
    std::vector<BiquadCoefficients> highpassCoefficients_;
    std::vector<BiquadCoefficients> lowpassCoefficients_;
    DetectionFilterMode mode_ = DetectionFilterMode::off;
    double highpassHz_ = 300;
    double lowpassHz_ = 3500;
    int sectionsPerSide_ = 1;
    double sampleRate_ = 48000;
    std::atomic<bool> active_{false};
};

}  // namespace hushnow
