/*
 * Names the two level weightings and, through the EnumTable specialization, gives each one its
 * stored raw value, menu label and explanatory text.
 */
#pragma once

#include "dsp/Enumeration.h"

namespace hushnow {

// The raw values in the table below match these spellings exactly.
enum class LevelWeighting { flat, aWeighted };

template <>
struct EnumTable<LevelWeighting> {
    static constexpr std::array<EnumEntry<LevelWeighting>, 2> entries{{
        {LevelWeighting::flat, "flat", "Flat",
         "Measures every frequency equally. Simple, but it will not agree with a sound level meter except "
         "on the spectrum you calibrated against."},
        {LevelWeighting::aWeighted, "aWeighted", "A-weighting",
         "The standard curve sound level meters use. It discounts bass and extreme treble the way ears do, "
         "so the numbers track a dBA meter across different sounds, not just one."},
    }};
};

}  // namespace hushnow
