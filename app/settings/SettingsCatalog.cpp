/*
 * Describes each keyed setting of SettingsTable once, in a cached list holding its kind, bounds,
 * default as a file would hold it and, for enumerations, its raw choices; find searches that list
 * by key. problemWith checks a parsed JSON value against one description: null passes only for the
 * two optional kinds, otherwise the value must be of the kind's JSON type, and numbers and whole
 * numbers must also lie within the bounds. kindName gives the words the manual uses for each kind.
 */
#include "app/settings/SettingsCatalog.h"

#include "app/settings/JsonValueKinds.h"

#include <nlohmann/json.hpp>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <tuple>
#include <utility>

namespace hushnow::SettingsCatalog {
namespace {

// Shortest text that reads back as the same double (-28, 0.82, 3500).
std::string numberText(double value) {
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 0.82
    // prints as "0.82"; 'g' may switch to exponent form for very large or small values.
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

template <typename T>
SettingDescription describe(const ValueSetting<T>& s) {
    // Aggregate order is key, kind, bounds, fallback, choices; the branches below fill the last
    // two.
    SettingDescription d{s.key, kindOf(s), s.bounds, {}, {}};
    if constexpr (std::is_same_v<T, double>)
        d.fallback = numberText(s.fallback);
    else if constexpr (std::is_same_v<T, int>)
        d.fallback = std::to_string(s.fallback);
    else if constexpr (std::is_same_v<T, bool>)
        d.fallback = s.fallback ? "true" : "false";
    else {
        // Any other T is an enumeration: its default and every choice are raw strings, in allCases
        // order.
        d.fallback = rawValue(s.fallback);
        for (T value : allCases<T>()) d.choices.emplace_back(rawValue(value));
    }
    return d;
}

SettingDescription describe(const TextSetting& s) { return {s.key, kindOf(s), {}, std::string(s.fallback), {}}; }

template <typename T>
SettingDescription describe(const OptionalSetting<T>& s) {
    // Optional settings get neither bounds nor default, so fallback stays empty.
    return {s.key, kindOf(s), {}, {}, {}};
}

std::vector<SettingDescription> describeAll() {
    std::vector<SettingDescription> list;
    // std::apply expands the tuple of setting pointers and the comma fold keeps table order;
    // void() gives the skip branch the same type as push_back, and an empty key is skipped as in
    // SettingsByKey.
    std::apply(
        [&](const auto*... setting) { ((setting->key.empty() ? void() : list.push_back(describe(*setting))), ...); },
        SettingsTable::all);
    return list;
}

std::optional<std::string> outside(double value, const std::optional<SettingBounds>& bounds) {
    // Bounds are inclusive: with bounds -60 to 0, a value of 0 passes and 5 gives "outside -60 to
    // 0".
    if (!bounds || (value >= bounds->lower && value <= bounds->upper)) return std::nullopt;
    return "outside " + numberText(bounds->lower) + " to " + numberText(bounds->upper);
}

}  // namespace

const std::vector<SettingDescription>& all() {
    static const std::vector<SettingDescription> list = describeAll();
    return list;
}

// Linear search; the pointer points into the static list and stays valid after the call.
const SettingDescription* find(std::string_view key) {
    const auto& list = all();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.key == key; });
    return it == list.end() ? nullptr : &*it;
}

std::optional<std::string> problemWith(const SettingDescription& setting, const nlohmann::json& value) {
    // null: absent, for the settings that may be.
    if (value.is_null() && (setting.kind == SettingKind::optionalText || setting.kind == SettingKind::optionalNumber))
        return std::nullopt;
    switch (setting.kind) {
        case SettingKind::number:
        case SettingKind::optionalNumber: {
            // A non-null optional number is checked exactly like a number.
            const auto number = JsonValueKinds::number(value);
            if (!number) return std::string("not a number");
            return outside(*number, setting.bounds);
        }
        case SettingKind::integer: {
            const auto number = JsonValueKinds::integer(value);
            if (!number) return std::string("not a whole number");
            // The whole number is compared with the double bounds.
            return outside(*number, setting.bounds);
        }
        case SettingKind::flag:
            if (!JsonValueKinds::flag(value)) return std::string("not true or false");
            return std::nullopt;
        case SettingKind::choice: {
            const auto text = JsonValueKinds::text(value);
            // Must be a JSON string equal to one of the choices; the message lists every choice,
            // comma-separated.
            if (!text || std::find(setting.choices.begin(), setting.choices.end(), *text) == setting.choices.end())
                return "not one of " + [&] {
                    std::string list;
                    for (const auto& choice : setting.choices) list += (list.empty() ? "" : ", ") + choice;
                    return list;
                }();
            return std::nullopt;
        }
        case SettingKind::text:
        case SettingKind::optionalText:
            if (!JsonValueKinds::text(value)) return std::string("not text");
            return std::nullopt;
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

std::string_view kindName(SettingKind kind) {
    switch (kind) {
        case SettingKind::number:
            return "number";
        case SettingKind::integer:
            return "whole number";
        case SettingKind::flag:
            return "true or false";
        case SettingKind::choice:
            return "choice";
        case SettingKind::text:
            return "text";
        case SettingKind::optionalText:
            return "text, or absent";
        case SettingKind::optionalNumber:
            return "number, or absent";
    }
    return "";
}

}  // namespace hushnow::SettingsCatalog
