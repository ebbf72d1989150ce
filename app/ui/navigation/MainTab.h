#pragma once

#include "dsp/Enumeration.h"

#include <string_view>

namespace hushnow {

// The main window's tabs, in the order the tab bar shows them.
enum class MainTab { home, train, settings, history };

template <>
struct EnumTable<MainTab> {
    static constexpr std::array<EnumEntry<MainTab>, 4> entries{{
        {MainTab::home, "home", "Home", ""},
        {MainTab::train, "train", "Train", ""},
        {MainTab::settings, "settings", "Settings", ""},
        {MainTab::history, "history", "History", ""},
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
        case MainTab::history:
            return "clock.arrow.circlepath";
    }
    return "waveform.path.ecg";
}

}  // namespace hushnow
