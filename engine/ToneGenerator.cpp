/*
 * Renders the audition tone one sample at a time: amplitude and frequency move a fixed fraction
 * toward their target on each sample, and a phase in cycles picks the value from the chosen shape.
 */
#include "engine/ToneGenerator.h"

#include <cmath>
#include <numbers>

namespace hushnow {
namespace {

// One-pole glide per sample: a time constant of 500 samples, about 10 ms at
// 48 kHz.
constexpr double glide = 0.002;

}  // namespace

double ToneGenerator::nextNoise(std::uint64_t& noiseState) {
    noiseState = noiseState * 6364136223846793005ULL + 1442695040888963407ULL;
    // Bits 33 to 48 give 0 to 65535, and dividing by 32767.5 then subtracting 1 maps them onto -1
    // to 1.
    return static_cast<double>((noiseState >> 33) & 0xFFFF) / 32767.5 - 1;
}

double ToneGenerator::waveValue(ToneShape shape, double phase, std::uint64_t& noiseState) {
    switch (shape) {
        case ToneShape::sine:
            return std::sin(2 * std::numbers::pi * phase);
        case ToneShape::triangle:
            // Phase 0 and 1 give 1 and phase 0.5 gives -1, so the ramp meets itself across the
            // wrap.
            return 4 * std::fabs(phase - 0.5) - 1;
        case ToneShape::square:
            return phase < 0.5 ? 1.0 : -1.0;
        case ToneShape::noiseBand: {
            const double r = nextNoise(noiseState);
            return std::sin(2 * std::numbers::pi * phase) * r;
        }
    }
    return 0;
}

void ToneGenerator::render(const Target& target, double sampleRate, const AudioBufferView& buffer) noexcept {
    // The state is worked on in locals and stored back afterwards, so the next buffer carries on
    // the same phase, glide and noise sequence.
    double current = currentAmplitude_;
    double currentFrequency = currentFrequency_;
    double phase = phase_;
    std::uint64_t noise = noiseState_;
    for (int i = 0; i < buffer.frameCount; ++i) {
        current += (target.amplitude - current) * glide;
        currentFrequency += (target.frequency - currentFrequency) * glide;
        double p = phase + currentFrequency / sampleRate;
        if (p >= 1) p -= 1;
        phase = p;
        const auto value = static_cast<float>(current * waveValue(target.shape, p, noise));
        for (int c = 0; c < buffer.channelCount; ++c) buffer.channels[c][i] = value;
    }
    currentAmplitude_ = current;
    currentFrequency_ = currentFrequency;
    phase_ = phase;
    noiseState_ = noise;
}

}  // namespace hushnow
