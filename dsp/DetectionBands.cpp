/*
 * Builds the band edge and centre tables once, on first use, and formats a band's centre as a
 * short frequency label.
 */
#include "dsp/DetectionBands.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace hushnow {

const std::array<double, DetectionBands::count + 1>& DetectionBands::edges() {
    static const auto table = [] {
        std::array<double, count + 1> e{};
        e[0] = minHz;
        // Each edge is the previous one times 800^(1/32), about 1.232, so every band spans the
        // same frequency ratio.
        for (int k = 1; k <= count; ++k) e[k] = minHz * std::pow(maxHz / minHz, double(k) / count);
        return e;
    }();
    return table;
}

const std::array<double, DetectionBands::count>& DetectionBands::centers() {
    static const auto table = [] {
        const auto& e = edges();
        std::array<double, count> c{};
        // Example: band 0 runs from 20 Hz to about 24.6 Hz, so its centre is near 22.2 Hz.
        for (int i = 0; i < count; ++i) c[i] = std::sqrt(e[i] * e[i + 1]);
        return c;
    }();
    return table;
}

std::string DetectionBands::label(int index) {
    assert(index >= 0 && index < count);
    const double c = centers()[index];
    char text[32];
    if (c < 1000)
        std::snprintf(text, sizeof text, "%.0f", c);
    else
        std::snprintf(text, sizeof text, "%.1fk", c / 1000);
    return text;
}

}  // namespace hushnow
