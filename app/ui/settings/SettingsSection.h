#pragma once

#include "dsp/Enumeration.h"

namespace hushnow {

// The parts of the Settings tab, chosen with a segmented control; each raw
// string is also its segment's title.
enum class SettingsSection { input, overlay, timetable, general };

template <>
struct EnumTable<SettingsSection> {
    static constexpr std::array<EnumEntry<SettingsSection>, 4> entries{{
        {SettingsSection::input, "Input", "Input", ""},
        {SettingsSection::overlay, "Overlay", "Overlay", ""},
        {SettingsSection::timetable, "Timetable", "Timetable", ""},
        {SettingsSection::general, "General", "General", ""},
    }};
};

}  // namespace hushnow
