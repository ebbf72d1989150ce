#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/DetectionFilterMode.h"
#include "dsp/DetectorMode.h"

namespace hushnow {

// A named, fixed combination of detector settings for one situation. Carries
// no make-up gain and no side-chain corners: applying one leaves those alone.
struct Preset {
    std::string id;      // stable identifier, stored as the active preset
    std::string name;    // shown in menus
    std::string group;   // heading the preset is listed under
    std::string detail;  // one or two sentences shown with it
    bool showSign;
    DetectorMode mode;
    double thresholdDb;
    double ratio;
    double kneeDb;
    double attackMs;
    double releaseMs;
    double rmsWindowMs;
    double holdOnMs;
    double holdOffMs;
    DetectionFilterMode filter;
    bool autoMakeup;

    friend bool operator==(const Preset&, const Preset&) = default;

    // The built-in table, made once on first use and immutable afterwards.
    static const std::vector<Preset>& builtIn();
    // Distinct group names in order of first appearance in the table.
    static std::vector<std::string> groups();
    // The presets of one group (exact, case-sensitive), in table order.
    static std::vector<Preset> inGroup(std::string_view group);
    // The built-in preset with this id, or null.
    static const Preset* find(std::string_view id);
};

}  // namespace hushnow

template <>
struct std::hash<hushnow::Preset> {
    std::size_t operator()(const hushnow::Preset& preset) const noexcept;
};
