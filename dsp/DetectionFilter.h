#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/BiquadCoefficients.h"
#include "dsp/DetectionFilterMode.h"

#include <array>
#include <span>

namespace hushnow {

// The side-chain band-pass: a Butterworth high-pass cascade followed by a
// Butterworth low-pass cascade, 1 to 4 sections each.
//
// A plain processor, owned by one thread. Its coefficients come as a Design,
// a value that any thread can work out (and hand over whole) and that the
// owner adopts between blocks.
class DetectionFilter {
public:
    static constexpr int maxSectionsPerSide = 4;
    // The corners a custom band may have; the settings and the views use the
    // same limits.
    static constexpr double lowestHighpassHz = 20;
    static constexpr double highestHighpassHz = 2000;
    static constexpr double lowestLowpassHz = 500;
    static constexpr double highestLowpassHz = 18000;

    // What one configuration gives: the corners in force, whether the filter
    // runs, and the sections of both sides.
    struct Design {
        DetectionFilterMode mode = DetectionFilterMode::off;
        double highpassHz = 300;
        double lowpassHz = 3500;
        int sectionsPerSide = 1;
        double sampleRate = 48000;
        bool active = false;
        int sectionCount = 0;  // per side; 0 before any configuration
        std::array<BiquadCoefficients, maxSectionsPerSide> highpass{};
        std::array<BiquadCoefficients, maxSectionsPerSide> lowpass{};

        // voice: 300 Hz … 3500 Hz, the given corners ignored. custom: the
        // corners kept to the limits above, in either order. off and trained:
        // 20 Hz … 20 kHz and inactive. The sample rate is at least 8000 and
        // the sections per side 1 … 4. Coefficients are built even when inactive.
        static Design make(DetectionFilterMode mode, double highpassHz, double lowpassHz, int sectionsPerSide,
                           double sampleRate);

        std::span<const BiquadCoefficients> highpassCoefficients() const {
            return std::span(highpass).first(static_cast<std::size_t>(sectionCount));
        }
        std::span<const BiquadCoefficients> lowpassCoefficients() const {
            return std::span(lowpass).first(static_cast<std::size_t>(sectionCount));
        }
        // Response of both cascades in dB; 0 while inactive.
        double responseDb(double atHz) const;

        friend bool operator==(const Design&, const Design&) = default;
    };

    DetectionFilter() = default;  // inactive

    // Takes a design; keeps the history when the number of sections stays the
    // same, so moving a corner does not click.
    void adopt(const Design& design);
    void configure(DetectionFilterMode mode, double highpassHz, double lowpassHz, int sectionsPerSide,
                   double sampleRate) {
        adopt(Design::make(mode, highpassHz, lowpassHz, sectionsPerSide, sampleRate));
    }
    // Clears the history of every section.
    void reset() { sections_.reset(); }

    // Filters in place; does nothing while inactive.
    void process(float* samples, int count);

    double responseDb(double atHz) const { return design_.responseDb(atHz); }
    // The response a band-pass with these parameters would have, ignoring the
    // mode's corner limits and the 8000 Hz minimum rate (for previewing).
    static double responseDb(double atHz, double highpassHz, double lowpassHz, int sectionsPerSide, double sampleRate);

    // Sections per side for a slope in dB per octave: each section adds 12.
    // Below 12 → 1; 12 … 47 → slope / 12 rounded down; 48 and above → 4.
    static int sectionsPerSideForSlope(int slopeDbPerOctave);

    const Design& design() const { return design_; }
    DetectionFilterMode mode() const { return design_.mode; }
    double highpassHz() const { return design_.highpassHz; }
    double lowpassHz() const { return design_.lowpassHz; }
    int sectionsPerSide() const { return design_.sectionsPerSide; }
    double sampleRate() const { return design_.sampleRate; }
    bool isActive() const { return design_.active; }
    std::span<const BiquadCoefficients> highpassCoefficients() const { return design_.highpassCoefficients(); }
    std::span<const BiquadCoefficients> lowpassCoefficients() const { return design_.lowpassCoefficients(); }

private:
    Design design_;
    // High-pass sections first, then low-pass ones.
    BiquadCascade sections_;
};

}  // namespace hushnow
