#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace hushnow::test {

// Root-mean-square level of samples in dBFS (-200 for silence).
inline double rmsDb(const float* samples, std::size_t count) {
    if (count == 0) return -200;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / double(count));
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

inline double rmsDb(const std::vector<float>& samples) { return rmsDb(samples.data(), samples.size()); }

// The RMS level of a sine whose peak is `amplitude`.
inline double sineRmsDb(double amplitude) { return 20 * std::log10(amplitude / std::sqrt(2.0)); }

}  // namespace hushnow::test
