#pragma once

#include "app/settings/SettingsTable.h"

#include <tuple>
#include <utility>

namespace hushnow {

// The detector's tuning as "Reset detector to defaults" replaces it: kept
// whole, so an Undo puts back every value the reset changed.
class DetectorTuning {
public:
    // The settings the reset returns to their defaults.
    static constexpr std::tuple settings{
        &SettingsTable::mode,
        &SettingsTable::thresholdDb,
        &SettingsTable::attackMs,
        &SettingsTable::releaseMs,
        &SettingsTable::rmsWindowMs,
        &SettingsTable::ratio,
        &SettingsTable::kneeDb,
        &SettingsTable::makeupGainDb,
        &SettingsTable::autoMakeup,
        &SettingsTable::detectionFilterMode,
        &SettingsTable::sidechainHighpassHz,
        &SettingsTable::sidechainLowpassHz,
        &SettingsTable::sidechainSlope,
        &SettingsTable::holdOnMs,
        &SettingsTable::holdOffMs,
    };

    static DetectorTuning of(const Settings& settings) {
        return DetectorTuning(std::apply([&](auto... setting) { return std::tuple{(settings.*(setting->get))()...}; },
                                         DetectorTuning::settings));
    }

    // Every value at its default, as the reset leaves them.
    static DetectorTuning defaults() {
        return DetectorTuning(
            std::apply([](auto... setting) { return std::tuple{setting->fallback...}; }, DetectorTuning::settings));
    }

    // Assigns every value; the settings announce only those that change.
    void applyTo(Settings& target) const {
        applyEach(target, std::make_index_sequence<std::tuple_size_v<decltype(settings)>>{});
    }

    bool operator==(const DetectorTuning&) const = default;

private:
    using Values = decltype(std::apply([](auto... setting) { return std::tuple{setting->fallback...}; }, settings));

    explicit DetectorTuning(Values values) : values_(std::move(values)) {}

    template <std::size_t... I>
    void applyEach(Settings& target, std::index_sequence<I...>) const {
        ((target.*(std::get<I>(settings)->set))(std::get<I>(values_)), ...);
    }

    Values values_;
};

}  // namespace hushnow
