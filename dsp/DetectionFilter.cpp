/*
 * Turns a mode, corners, section count and rate into a Design holding Butterworth high-pass and
 * low-pass sections. The owning filter adopts that design into a single cascade, high-pass
 * sections first, and process runs the cascade only while the design is active. The static
 * responseDb previews a band-pass without the Design's limits, and sectionsPerSideForSlope maps a
 * slope to a section count.
 */
#include "dsp/DetectionFilter.h"

#include "dsp/Butterworth.h"

#include <algorithm>

namespace hushnow {

DetectionFilter::Design DetectionFilter::Design::make(DetectionFilterMode mode, double highpassHz, double lowpassHz,
                                                      int sectionsPerSide, double sampleRate) {
    Design d;
    d.mode = mode;
    // Flooring the rate keeps the 45 % corner cap at or above 3600 Hz.
    d.sampleRate = std::max(sampleRate, 8000.0);
    d.sectionsPerSide = std::clamp(sectionsPerSide, 1, maxSectionsPerSide);
    switch (mode) {
        case DetectionFilterMode::voice:
            d.highpassHz = 300;
            d.lowpassHz = 3500;
            d.active = true;
            break;
        case DetectionFilterMode::custom:
            // Each corner is clamped to its own range; the two are never compared or swapped.
            d.highpassHz = std::clamp(highpassHz, lowestHighpassHz, highestHighpassHz);
            d.lowpassHz = std::clamp(lowpassHz, lowestLowpassHz, highestLowpassHz);
            d.active = true;
            break;
        case DetectionFilterMode::off:
        case DetectionFilterMode::trained:
            d.highpassHz = 20;
            d.lowpassHz = 20000;
            break;
    }
    const auto qs = Butterworth::qValues(d.sectionsPerSide);
    // The min guards against a Q list longer than the four-slot arrays; since the lists hold one
    // to four entries, it equals sectionsPerSide.
    d.sectionCount = static_cast<int>(std::min(qs.size(), d.highpass.size()));
    for (int i = 0; i < d.sectionCount; ++i) {
        d.highpass[i] = BiquadCoefficients::highpass(d.highpassHz, qs[i], d.sampleRate);
        d.lowpass[i] = BiquadCoefficients::lowpass(d.lowpassHz, qs[i], d.sampleRate);
    }
    return d;
}

double DetectionFilter::Design::responseDb(double atHz) const {
    if (!active) return 0;
    double sum = 0;
    // Section responses in dB add up because the sections run in cascade.
    for (const auto& k : highpassCoefficients()) sum += k.responseDb(atHz, sampleRate);
    for (const auto& k : lowpassCoefficients()) sum += k.responseDb(atHz, sampleRate);
    return sum;
}

void DetectionFilter::adopt(const Design& design) {
    design_ = design;
    // A stack array of eight holds both sides back to back, so adopting a design never allocates.
    std::array<BiquadCoefficients, 2 * maxSectionsPerSide> all{};
    auto end = std::copy(design.highpassCoefficients().begin(), design.highpassCoefficients().end(), all.begin());
    end = std::copy(design.lowpassCoefficients().begin(), design.lowpassCoefficients().end(), end);
    sections_.setCoefficients(std::span(all.begin(), end));
}

void DetectionFilter::process(float* samples, int count) {
    if (!design_.active) return;
    sections_.process(samples, count);
}

double DetectionFilter::responseDb(double atHz, double highpassHz, double lowpassHz, int sectionsPerSide,
                                   double sampleRate) {
    double sum = 0;
    for (double q : Butterworth::qValues(std::clamp(sectionsPerSide, 1, maxSectionsPerSide))) {
        sum += BiquadCoefficients::highpass(highpassHz, q, sampleRate).responseDb(atHz, sampleRate);
        sum += BiquadCoefficients::lowpass(lowpassHz, q, sampleRate).responseDb(atHz, sampleRate);
    }
    return sum;
}

int DetectionFilter::sectionsPerSideForSlope(int slopeDbPerOctave) {
    if (slopeDbPerOctave < 12) return 1;
    if (slopeDbPerOctave >= 48) return 4;
    // Example: 30 dB per octave gives 30 / 12 = 2 sections per side.
    return slopeDbPerOctave / 12;
}

}  // namespace hushnow
