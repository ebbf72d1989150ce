#pragma once

#include "app/settings/SettingsTable.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hushnow {

// Every stored setting of SettingsTable described for people and for checking
// a file's value without a settings store: what the administrator's files are
// checked against and what the settings manual page is written from.
struct SettingDescription {
    std::string_view key;
    SettingKind kind;
    std::optional<SettingBounds> bounds;
    std::string fallback;              // the default as a file holds it; empty for none
    std::vector<std::string> choices;  // an enumeration's raw strings
};

namespace SettingsCatalog {

// In the table's order; settings kept for one run only are not listed.
const std::vector<SettingDescription>& all();
const SettingDescription* find(std::string_view key);

// Why a file's value cannot be this setting's (wrong kind, outside its range,
// not one of its choices), in a few words; nothing when it can.
std::optional<std::string> problemWith(const SettingDescription& setting, const nlohmann::json& value);

// The kind as the manual names it: "number", "whole number", ...
std::string_view kindName(SettingKind kind);

}  // namespace SettingsCatalog
}  // namespace hushnow
