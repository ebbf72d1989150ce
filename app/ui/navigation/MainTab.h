#pragma once

#include "dsp/Enumeration.h"

#include <string_view>

namespace hushnow {

// The main window's tabs, in the order the tab bar shows them.
enum class MainTab { home, train, settings };

template <>
struct EnumTable<MainTab> {
    static constexpr std::array<EnumEntry<MainTab>, 3> entries{{
        {MainTab::home, "home", "Home", ""},
        {MainTab::train, "train", "Train", ""},
        {MainTab::settings, "settings", "Settings", ""},
    }};
};

// The symbol image beside the tab's title.
constexpr std::string_view symbolName(MainTab tab) {
    switch (tab) {
        case MainTab::home:
            return "waveform.path.ecg";
        case MainTab::train:
            return "waveform.badge.plus";
        case MainTab::settings:
            return "gearshape";
    }
    return "waveform.path.ecg";
}

}  // namespace hushnow
