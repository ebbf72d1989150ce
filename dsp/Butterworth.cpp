/*
 * Returns a fixed Q list for each section count; the lists have static storage, so the returned
 * spans stay valid.
 */
#include "dsp/Butterworth.h"

#include <array>

namespace hushnow {
namespace {

constexpr std::array<double, 1> oneSection{0.7071067};
constexpr std::array<double, 2> twoSections{0.5411961, 1.306563};
constexpr std::array<double, 3> threeSections{0.5176381, 0.7071068, 1.9318517};
constexpr std::array<double, 4> fourSections{0.5097956, 0.6013449, 0.8999762, 2.5629154};

}  // namespace

std::span<const double> Butterworth::qValues(int sections) {
    switch (sections) {
        case 1:
            return oneSection;
        case 2:
            return twoSections;
        case 3:
            return threeSections;
        // Zero, negative and counts above four all land here and get the four-section list.
        default:
            return fourSections;
    }
}

}  // namespace hushnow
