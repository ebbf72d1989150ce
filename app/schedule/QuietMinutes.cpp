/*
 * Turns a lesson's quiet seconds into whole minutes, and into the texts and goal fraction built
 * from them. Every output goes through minutes, so all of them agree on when a minute counts.
 */
#include "app/schedule/QuietMinutes.h"

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

QString count(int minutes, int goalMinutes) {
    // Below a positive goal the count shows the goal ("12 of 20 minutes"); at or past it, or with
    // no goal, it shows just the minutes, singular for 1.
    if (goalMinutes > 0 && minutes < goalMinutes)
        return QStringLiteral("%1 of %2 minutes").arg(minutes).arg(goalMinutes);
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

}  // namespace

int QuietMinutes::minutes(double quietSeconds) {
    if (!std::isfinite(quietSeconds) || quietSeconds <= 0) return 0;
    // Truncates, so 719.9 s is 11 minutes. NaN, infinities and non-positive input give 0, and the
    // 1e6 cap keeps the int cast in range.
    return static_cast<int>(std::min(quietSeconds / 60, 1e6));
}

QString QuietMinutes::panelText(std::optional<double> quietSeconds, int goalMinutes) {
    if (!quietSeconds) return QStringLiteral("No lesson going on");
    const int m = minutes(*quietSeconds);
    const QString text = QStringLiteral("Quiet for ") + count(m, goalMinutes) + QStringLiteral(" this lesson");
    return goalMinutes > 0 && m >= goalMinutes ? text + QStringLiteral(": goal reached") : text;
}

std::optional<QString> QuietMinutes::signText(std::optional<double> quietSeconds, int goalMinutes) {
    if (!quietSeconds) return std::nullopt;
    const int m = minutes(*quietSeconds);
    if (m < 1) return std::nullopt;
    const bool reached = goalMinutes > 0 && m >= goalMinutes;
    return QStringLiteral("Quiet for ") + count(m, goalMinutes) +
           (reached ? QStringLiteral(" today \u2014 goal reached") : QStringLiteral(" today \u2014 keep going"));
}

std::optional<double> QuietMinutes::progress(std::optional<double> quietSeconds, int goalMinutes) {
    if (!quietSeconds || goalMinutes <= 0) return std::nullopt;
    // Uses whole minutes, so 630 s with a 20-minute goal is 10/20 = 0.5; anything past the goal
    // clamps to 1.
    return std::clamp(minutes(*quietSeconds) / static_cast<double>(goalMinutes), 0.0, 1.0);
}

}  // namespace hushnow
