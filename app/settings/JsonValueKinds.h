#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace hushnow {

// How a settings file's value reads as each kind of setting. A value reads
// only when it is of that kind and converts exactly; otherwise it gives no
// value and the caller uses its default. The user's file and the
// administrator's files read by the same rules.
namespace JsonValueKinds {

// A JSON number that a double holds exactly (12 and 12.0 alike).
std::optional<double> number(const nlohmann::json& value);
// A JSON number with a whole value in int range: 12 and 12.0 read as 12.
std::optional<int> integer(const nlohmann::json& value);
// A JSON boolean, or a number that is exactly 0 or 1.
std::optional<bool> flag(const nlohmann::json& value);
// A JSON string.
std::optional<std::string> text(const nlohmann::json& value);

}  // namespace JsonValueKinds
}  // namespace hushnow
