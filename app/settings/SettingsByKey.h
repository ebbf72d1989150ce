#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hushnow {

class Settings;

// Assigns any setting by its preference key from text, as a person types it
// on a command line ("detector.thresholdDb" = "-30"). The text is read by the
// setting's kind: a number; a whole number; true, false, 1 or 0; one of an
// enumeration's raw values (exact); or any text, where an empty one clears a
// setting that may be absent. The assignment goes through the setting's own
// setter, so it is stored and announced as every other one.
struct SettingsByKey {
    // Nothing when assigned; otherwise why not, in one line (an unknown key,
    // or text that is not of the setting's kind), and nothing is changed.
    static std::optional<std::string> assign(Settings& settings, std::string_view key, std::string_view text);

    static bool isKnown(std::string_view key);
    // Every key that can be assigned, in the order the settings are listed.
    static std::vector<std::string_view> keys();
};

}  // namespace hushnow
