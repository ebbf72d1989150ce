#pragma once

#include "dsp/Biquad.h"
#include "dsp/BiquadCoefficients.h"
#include "dsp/Published.h"

#include <array>
#include <cstdint>
#include <span>

namespace hushnow {

// Up to `capacity` sections run in order over each block on the audio thread,
// while the main thread replaces their coefficients or clears their history.
//
// The main thread publishes immutable coefficient sets whole; the audio
// thread owns the history and applies a requested clear at the start of its
// next block, so a block never mixes two sets and nothing is allocated or
// freed on the audio thread.
class BiquadCascade {
public:
    static constexpr int capacity = 8;

    BiquadCascade();  // no sections: process leaves samples alone

    // Main thread. Replaces the sections (the first `capacity` of them). The
    // history is kept when the number of sections is unchanged and starts from
    // zero otherwise.
    void setCoefficients(std::span<const BiquadCoefficients> sections);
    // Main thread. Replaces the sections and starts their history from zero.
    void setCoefficientsAndReset(std::span<const BiquadCoefficients> sections);
    // Main thread. Clears every section's history before the next block.
    void reset();

    // Main thread: the sections as last set (valid until the next change).
    std::span<const BiquadCoefficients> coefficients() const;
    int sectionCount() const { return published_.current().count; }

    // Audio thread (one at a time). Filters in place through every section.
    void process(float* samples, int count);

private:
    struct Set {
        int count = 0;
        // The audio side clears its history whenever this differs from the
        // value it last ran with.
        std::uint64_t historyGeneration = 0;
        std::array<BiquadCoefficients, capacity> sections{};
    };

    void publish(std::span<const BiquadCoefficients> sections, bool clearHistory);

    Published<Set> published_;
    // Audio side only.
    std::array<BiquadHistory, capacity> history_{};
    std::uint64_t historyGeneration_ = 0;
};

}  // namespace hushnow
