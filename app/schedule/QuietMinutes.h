#pragma once

#include <QString>

#include <optional>

namespace hushnow {

// The quiet time of the lesson going on, in the words the popover, Home and
// the sign use. Whole minutes, rounded down: a minute counts once it is over.
// `goalMinutes` 0 is no goal.
struct QuietMinutes {
    static int minutes(double quietSeconds);
    // "Quiet for 12 minutes this lesson", "Quiet for 12 of 20 minutes this
    // lesson", "Quiet for 20 minutes this lesson: goal reached"; with no
    // lesson, "No lesson going on".
    static QString panelText(std::optional<double> quietSeconds, int goalMinutes);
    // "Quiet for 12 minutes today — keep going", "Quiet for 12 of 20 minutes
    // today — keep going", "Quiet for 20 minutes today — goal reached"; none
    // before the first quiet minute or with no lesson.
    static std::optional<QString> signText(std::optional<double> quietSeconds, int goalMinutes);
    // 0 ... 1 of the goal; none without a goal or a lesson.
    static std::optional<double> progress(std::optional<double> quietSeconds, int goalMinutes);
};

}  // namespace hushnow
