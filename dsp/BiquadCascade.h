#pragma once

#include "dsp/Biquad.h"
#include "dsp/BiquadCoefficients.h"

#include <array>
#include <span>

namespace hushnow {

// Up to `capacity` second-order sections run in order over each block.
//
// A plain processor, owned by one thread: it is configured, cleared and run by
// the same thread, and never allocates.
class BiquadCascade {
public:
    static constexpr int capacity = 8;

    BiquadCascade() = default;  // no sections: process leaves samples alone

    // Replaces the sections (the first `capacity` of them). The history is
    // kept when the number of sections is unchanged, so moving a corner does
    // not click, and starts from zero otherwise.
    void setCoefficients(std::span<const BiquadCoefficients> sections);
    // Replaces the sections and starts their history from zero.
    void setCoefficientsAndReset(std::span<const BiquadCoefficients> sections);
    // Clears every section's history.
    void reset() { history_.fill({}); }

    std::span<const BiquadCoefficients> coefficients() const {
        return std::span(sections_).first(static_cast<std::size_t>(count_));
    }
    int sectionCount() const { return count_; }

    // Filters in place through every section.
    void process(float* samples, int count);

private:
    int count_ = 0;
    std::array<BiquadCoefficients, capacity> sections_{};
    std::array<BiquadHistory, capacity> history_{};
};

}  // namespace hushnow
