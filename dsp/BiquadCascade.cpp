#include "dsp/BiquadCascade.h"

#include <algorithm>
#include <cassert>
#include <memory>

namespace hushnow {

BiquadCascade::BiquadCascade() : published_(std::make_unique<const Set>()) {}

void BiquadCascade::setCoefficients(std::span<const BiquadCoefficients> sections) { publish(sections, false); }

void BiquadCascade::setCoefficientsAndReset(std::span<const BiquadCoefficients> sections) { publish(sections, true); }

void BiquadCascade::reset() { publish(coefficients(), true); }

std::span<const BiquadCoefficients> BiquadCascade::coefficients() const {
    const Set& set = published_.current();
    return std::span(set.sections).first(std::size_t(set.count));
}

void BiquadCascade::publish(std::span<const BiquadCoefficients> sections, bool clearHistory) {
    assert(sections.size() <= std::size_t(capacity));
    const Set& old = published_.current();
    auto next = std::make_unique<Set>();
    next->count = int(std::min(sections.size(), std::size_t(capacity)));
    std::copy_n(sections.begin(), next->count, next->sections.begin());
    next->historyGeneration = old.historyGeneration + ((clearHistory || next->count != old.count) ? 1 : 0);
    published_.publish(std::move(next));
}

void BiquadCascade::process(float* samples, int count) {
    if (count < 1) return;
    const auto set = published_.read();
    if (set->historyGeneration != historyGeneration_) {
        history_.fill({});
        historyGeneration_ = set->historyGeneration;
    }
    for (int i = 0; i < set->count; ++i) Biquad::run(set->sections[i], history_[i], samples, count);
}

}  // namespace hushnow
