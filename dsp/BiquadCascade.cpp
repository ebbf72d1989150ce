/*
 * Runs up to eight second-order sections one after another over each block, each filtering the
 * previous one's output in place with its own carried history.
 */
#include "dsp/BiquadCascade.h"

#include <algorithm>
#include <cassert>

namespace hushnow {

void BiquadCascade::setCoefficients(std::span<const BiquadCoefficients> sections) {
    assert(sections.size() <= std::size_t(capacity));
    const int count = static_cast<int>(std::min(sections.size(), std::size_t(capacity)));
    // A new count means a different chain of sections, so every history restarts from zero; an
    // unchanged count keeps it.
    if (count != count_) reset();
    count_ = count;
    std::copy_n(sections.begin(), count, sections_.begin());
}

void BiquadCascade::setCoefficientsAndReset(std::span<const BiquadCoefficients> sections) {
    setCoefficients(sections);
    reset();
}

void BiquadCascade::process(float* samples, int count) {
    if (count < 1) return;
    for (int i = 0; i < count_; ++i) Biquad::run(sections_[i], history_[i], samples, count);
}

}  // namespace hushnow
