/*
 * Declares the two detector kinds that the envelope follower offers, each with the raw string,
 * title and blurb that the EnumTable helpers look up.
 */
#pragma once

#include "dsp/Enumeration.h"

namespace hushnow {

enum class DetectorMode { peak, rms };

template <>
struct EnumTable<DetectorMode> {
    static constexpr std::array<EnumEntry<DetectorMode>, 2> entries{{
        {DetectorMode::peak, "peak", "Peak",
         "Follows the instantaneous sample value. Catches a dropped book or a single shout. Twitchy."},
        {DetectorMode::rms, "rms", "RMS",
         "Averages energy over a short window, closer to how loudness is perceived. Ignores one clap, "
         "catches sustained chatter."},
    }};
};

}  // namespace hushnow
