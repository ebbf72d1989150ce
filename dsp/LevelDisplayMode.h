#pragma once

#include "dsp/Enumeration.h"

namespace hushnow {

// `auto` is a keyword here, so that case is spelled `automatic`; its raw value stays "auto".
enum class LevelDisplayMode { automatic, absolute, relative };

template <>
struct EnumTable<LevelDisplayMode> {
    static constexpr std::array<EnumEntry<LevelDisplayMode>, 3> entries{{
        {LevelDisplayMode::automatic, "auto", "Automatic",
         "Distance from the threshold until you calibrate, then real loudness in dB SPL. The number that "
         "decides anything, without pretending to know absolute loudness before it can."},
        {LevelDisplayMode::absolute, "absolute", "Absolute",
         "Always the absolute figure. Negative dBFS until calibrated, dB SPL after."},
        {LevelDisplayMode::relative, "relative", "From threshold",
         "Always how far over or under the threshold the room is, even after calibrating."},
    }};
};

}  // namespace hushnow
