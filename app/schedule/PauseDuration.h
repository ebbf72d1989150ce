#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace hushnow {

// A length of pause as a person types it: "10m", "1h", "90s", "1h30m", or a
// bare number of minutes ("15"). At least a second and at most a day; anything
// else (empty, negative, unknown unit, overflowing digits) is no duration.
std::optional<std::chrono::seconds> parsePauseDuration(const QString& text);

// "10 minutes", "1 hour", "1 hour 30 minutes", "45 seconds".
QString pauseDurationText(std::chrono::seconds duration);

}  // namespace hushnow
