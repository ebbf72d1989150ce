#pragma once

#include <string>
#include <string_view>

namespace hushnow {

// The hushnow-settings(5) manual page, written from SettingsCatalog at build
// time: every key with its kind, default, range and meaning, and how the
// three files (recommended, the user's, managed) combine. Kind, default and
// range come from the table itself, so the page cannot disagree with the program.
namespace SettingsManual {

// What a setting means, in one sentence; empty for a key it does not know.
std::string_view meaningOf(std::string_view key);

// The page in man(7) markup.
std::string page(std::string_view version);

}  // namespace SettingsManual
}  // namespace hushnow
