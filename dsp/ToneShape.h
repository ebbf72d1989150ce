#pragma once

#include "dsp/Enumeration.h"

namespace hushnow {

// The shapes of the audition tone played from the live spectrum.
enum class ToneShape { sine, triangle, square, noiseBand };

template <>
struct EnumTable<ToneShape> {
    static constexpr std::array<EnumEntry<ToneShape>, 4> entries{{
        {ToneShape::sine, "sine", "Sine", ""},
        {ToneShape::triangle, "triangle", "Triangle", ""},
        {ToneShape::square, "square", "Square", ""},
        {ToneShape::noiseBand, "noiseBand", "Noise", ""},
    }};
};

}  // namespace hushnow
