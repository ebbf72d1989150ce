#include "dsp/DetectionFilter.h"

#include "dsp/Butterworth.h"

#include <algorithm>
#include <array>

namespace hushnow {

void DetectionFilter::configure(DetectionFilterMode mode, double highpassHz, double lowpassHz, int sectionsPerSide,
                                double sampleRate) {
    mode_ = mode;
    sampleRate_ = std::max(sampleRate, 8000.0);
    sectionsPerSide_ = std::clamp(sectionsPerSide, 1, maxSectionsPerSide);

    bool active = false;
    switch (mode) {
        case DetectionFilterMode::voice:
            highpassHz_ = 300;
            lowpassHz_ = 3500;
            active = true;
            break;
        case DetectionFilterMode::custom:
            highpassHz_ = std::clamp(highpassHz, 20.0, 2000.0);
            lowpassHz_ = std::clamp(lowpassHz, 500.0, 18000.0);
            active = true;
            break;
        case DetectionFilterMode::off:
        case DetectionFilterMode::trained:
            highpassHz_ = 20;
            lowpassHz_ = 20000;
            break;
    }

    highpassCoefficients_.clear();
    lowpassCoefficients_.clear();
    for (double q : Butterworth::qValues(sectionsPerSide_)) {
        highpassCoefficients_.push_back(BiquadCoefficients::highpass(highpassHz_, q, sampleRate_));
        lowpassCoefficients_.push_back(BiquadCoefficients::lowpass(lowpassHz_, q, sampleRate_));
    }

    std::array<BiquadCoefficients, 2 * maxSectionsPerSide> all{};
    auto end = std::copy(highpassCoefficients_.begin(), highpassCoefficients_.end(), all.begin());
    end = std::copy(lowpassCoefficients_.begin(), lowpassCoefficients_.end(), end);
    sections_.setCoefficients(std::span(all.begin(), end));
    active_.store(active, std::memory_order_release);
}

void DetectionFilter::reset() { sections_.reset(); }

void DetectionFilter::process(float* samples, int count) {
    if (!active_.load(std::memory_order_acquire)) return;
    sections_.process(samples, count);
}

double DetectionFilter::responseDb(double atHz) const {
    if (!isActive()) return 0;
    double sum = 0;
    for (const auto& k : highpassCoefficients_) sum += k.responseDb(atHz, sampleRate_);
    for (const auto& k : lowpassCoefficients_) sum += k.responseDb(atHz, sampleRate_);
    return sum;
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
    return slopeDbPerOctave / 12;
}

}  // namespace hushnow
