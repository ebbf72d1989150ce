#pragma once

#include "dsp/ToneShape.h"
#include "engine/AudioBufferView.h"

#include <cstdint>

namespace hushnow {

// The audition tone: glides to a target frequency and amplitude, so changes of
// pitch and level never click, in one of four shapes.
//
// A plain processor, owned by the output thread; its target arrives whole.
class ToneGenerator {
public:
    struct Target {
        double frequency = 440;
        double amplitude = 0;
        ToneShape shape = ToneShape::sine;
        friend bool operator==(const Target&, const Target&) = default;
    };

    // Fills every channel of the buffer with the tone at `sampleRate`.
    void render(const Target& target, double sampleRate, const AudioBufferView& buffer) noexcept;

    // One value of the tone at phase p (0...1) in cycles; noiseBand advances
    // the noise generator's state.
    static double waveValue(ToneShape shape, double phase, std::uint64_t& noiseState);
    // Advances the noise generator (Knuth's MMIX linear congruential
    // generator) and gives its next value, -1...1.
    static double nextNoise(std::uint64_t& noiseState);

    double currentFrequency() const { return currentFrequency_; }
    double currentAmplitude() const { return currentAmplitude_; }
    double phase() const { return phase_; }

private:
    double phase_ = 0;
    double currentAmplitude_ = 0;
    double currentFrequency_ = 440;
    std::uint64_t noiseState_ = 0x12345678;
};

}  // namespace hushnow
