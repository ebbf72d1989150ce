/*
 * Declares the detection filter's four modes and gives each one a raw string, a title and a blurb,
 * in declared order, for the EnumTable helpers such as fromRaw and allCases to read.
 */
#pragma once

#include "dsp/Enumeration.h"

namespace hushnow {

// `trained` is not a filter setting: the filter is inactive and the detector
// follows the trained profiles instead.
enum class DetectionFilterMode { off, voice, custom, trained };

template <>
struct EnumTable<DetectionFilterMode> {
    // fromRaw matches these raw strings exactly, so renaming one stops stored values from being
    // recognised; the entry order sets the order that allCases returns.
    static constexpr std::array<EnumEntry<DetectionFilterMode>, 4> entries{{
        {DetectionFilterMode::off, "off", "Full range",
         "The detector hears everything, including music, air handling, and door slams."},
        {DetectionFilterMode::voice, "voice", "Voice",
         "Band-passed to roughly 300 Hz to 3.5 kHz, where speech lives. Music playing in the room stops "
         "driving the trigger; a class talking over it still does."},
        {DetectionFilterMode::custom, "custom", "Custom",
         "Set the corners yourself. Raise the low cut to ignore more bass, lower the high cut to ignore "
         "cymbals and hiss."},
        {DetectionFilterMode::trained, "trained", "Trained",
         "Uses the spectral shape of sounds you recorded in Train. Each enabled profile is scored "
         "separately and the loudest one wins, so talking or laughing can each trigger on their own."},
    }};
};

}  // namespace hushnow
