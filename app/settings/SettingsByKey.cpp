/*
 * Builds one cached list of entries from SettingsTable::all, one for each setting with a non-empty
 * key, each pairing the key with a function that names the text it expects and a function that
 * parses text and, only on success, calls the setting's setter. entryOf picks the entryFor
 * overload by the setting's type: value settings by their fallback's type, then optional text,
 * optional number and plain text. assign looks the key up, refuses a locked key by naming the
 * locking file, and on a failed parse builds its message from the entry's expected text. keys and
 * isKnown read the same list.
 */
#include "app/settings/SettingsByKey.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsTable.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace hushnow {
namespace {

// The whole text must be consumed, so "3.5x", " 3" and "" all fail; "+2.5" gives 2.5, and "1e400"
// fails because from_chars reports it out of range.
std::optional<double> parseNumber(std::string_view text) {
    // from_chars rejects a leading '+', so one is stripped here; "++1" still fails.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Only finite numbers: the preferences file (JSON) cannot hold the others.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> parseInteger(std::string_view text) {
    // As the preferences file reads them: 12 and 12.0 are both 12.
    const auto value = parseNumber(text);
    // Range is checked before the cast so the conversion is always defined: "1e3" gives 1000,
    // while "12.5" and "2147483648" give nothing.
    if (!value || std::trunc(*value) != *value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

// Exact and case-sensitive: "True" or "yes" gives nothing.
std::optional<bool> parseFlag(std::string_view text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

// The enumeration's raw values in allCases order, joined by ", ", for the error text "one of …".
template <TabledEnum E>
std::string rawValues() {
    std::string list;
    for (E value : allCases<E>()) {
        if (!list.empty()) list += ", ";
        list += rawValue(value);
    }
    return list;
}

// One assignable setting: its key, what its text must be, and how to assign
// it (false when the text is not of its kind).
struct Entry {
    std::string_view key;
    // Called only to build the error message when assign fails.
    std::string (*expected)();
    // Returns false without calling the setter, so a failed assignment changes nothing.
    bool (*assign)(Settings&, std::string_view);
};

// Passes the length explicitly because a string_view need not end in a terminator.
QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// S is a template argument, so each lambda can use it without a capture and converts to the plain
// function pointers Entry holds; any T other than double, int or bool is read as an enumeration
// through fromRaw.
template <typename T, const ValueSetting<T>* S>
constexpr Entry entryFor() {
    if constexpr (std::is_same_v<T, double>)
        return {S->key, [] { return std::string("a number"); },
                [](Settings& s, std::string_view text) {
                    const auto value = parseNumber(text);
                    if (value) (s.*(S->set))(*value);
                    return value.has_value();
                }};
    else if constexpr (std::is_same_v<T, int>)
        return {S->key, [] { return std::string("a whole number"); },
                [](Settings& s, std::string_view text) {
                    const auto value = parseInteger(text);
                    if (value) (s.*(S->set))(*value);
                    return value.has_value();
                }};
    else if constexpr (std::is_same_v<T, bool>)
        return {S->key, [] { return std::string("true, false, 1 or 0"); },
                [](Settings& s, std::string_view text) {
                    const auto value = parseFlag(text);
                    if (value) (s.*(S->set))(*value);
                    return value.has_value();
                }};
    else
        return {S->key, [] { return "one of " + rawValues<T>(); },
                [](Settings& s, std::string_view text) {
                    const auto value = fromRaw<T>(text);
                    if (value) (s.*(S->set))(*value);
                    return value.has_value();
                }};
}

// Always returns true: every text is acceptable, and an empty one clears the setting, so an empty
// string can never be stored as its value.
template <const OptionalSetting<QString>* S>
constexpr Entry entryFor() {
    // An empty text clears it.
    return {S->key, [] { return std::string("text"); },
            [](Settings& s, std::string_view text) {
                (s.*(S->set))(text.empty() ? std::nullopt : std::optional<QString>(utf8(text)));
                return true;
            }};
}

// "" clears it, "-3" sets -3, and "abc" fails, leaving the value as it was.
template <const OptionalSetting<double>* S>
constexpr Entry entryFor() {
    // An empty text clears it.
    return {S->key, [] { return std::string("a number or nothing"); },
            [](Settings& s, std::string_view text) {
                if (text.empty()) {
                    (s.*(S->set))(std::nullopt);
                    return true;
                }
                const auto value = parseNumber(text);
                if (value) (s.*(S->set))(*value);
                return value.has_value();
            }};
}

// Unlike the optional settings, an empty text is stored as an empty value, not cleared.
template <const TextSetting* S>
constexpr Entry entryFor() {
    return {S->key, [] { return std::string("text"); },
            [](Settings& s, std::string_view text) {
                (s.*(S->set))(utf8(text));
                return true;
            }};
}

// TextSetting also has a fallback but is excluded here so that it reaches its own overload; every
// other type with a fallback goes to the two-parameter overload keyed by that fallback's type.
template <auto S>
constexpr Entry entryOf() {
    using Setting = std::remove_cvref_t<decltype(*S)>;
    if constexpr (requires { S->fallback; } && !std::is_same_v<Setting, TextSetting>)
        return entryFor<decltype(S->fallback), S>();
    else
        return entryFor<S>();
}

// Every stored setting of the table; those kept for one run only are not assignable.
template <std::size_t... I>
auto makeEntries(std::index_sequence<I...>) {
    // The fold runs the lambdas left to right, so entries keep the table's order.
    std::vector<Entry> list;
    (
        [&] {
            // constexpr so the pointer can be passed as a template argument to entryOf.
            constexpr auto setting = std::get<I>(SettingsTable::all);
            if (!setting->key.empty()) list.push_back(entryOf<setting>());
        }(),
        ...);
    return list;
}

const std::vector<Entry>& entries() {
    // A function-local static, built on the first call; C++ makes that first initialisation happen
    // once even with concurrent callers.
    static const std::vector<Entry> list =
        makeEntries(std::make_index_sequence<std::tuple_size_v<decltype(SettingsTable::all)>>());
    return list;
}

// Linear scan; with a repeated key the first entry wins, and the returned pointer into the static
// list stays valid for the program's life.
const Entry* find(std::string_view key) {
    for (const Entry& entry : entries())
        if (entry.key == key) return &entry;
    return nullptr;
}

}  // namespace

std::optional<std::string> SettingsByKey::assign(Settings& settings, std::string_view key, std::string_view text) {
    const Entry* entry = find(key);
    if (!entry) return "unknown setting \"" + std::string(key) + "\"";
    // Checked before parsing, so even valid text for a locked key gets the lock message.
    if (settings.isLocked(key))
        return std::string(key) + " is set by your school in " + settings.lockingFile(key).toStdString();
    // For a number setting, assign(s, "detector.thresholdDb", "abc") returns "detector.thresholdDb
    // takes a number, not "abc"".
    if (!entry->assign(settings, text))
        return std::string(key) + " takes " + entry->expected() + ", not \"" + std::string(text) + "\"";
    return std::nullopt;
}

bool SettingsByKey::isKnown(std::string_view key) { return find(key) != nullptr; }

std::vector<std::string_view> SettingsByKey::keys() {
    std::vector<std::string_view> list;
    for (const Entry& entry : entries()) list.push_back(entry.key);
    return list;
}

}  // namespace hushnow
