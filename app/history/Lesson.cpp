/*
 * Answers two questions about a kept lesson: its threshold at a moment, and whether its sign was
 * up during a span.
 */
#include "app/history/Lesson.h"

namespace hushnow {

double LessonDetail::thresholdAt(double seconds) const {
    double threshold = lesson.thresholdDb;
    for (const SettingChange& change : changes) {
        // Breaks at the first later change, so this expects changes in time order; a change
        // exactly at the moment applies.
        if (change.atSeconds > seconds) break;
        threshold = change.thresholdDb;
    }
    return threshold;
}

bool LessonDetail::signUpDuring(double from, double to) const {
    for (const SignInterval& sign : signs)
        if (sign.startSeconds < to && sign.endSeconds > from) return true;
    return false;
}

}  // namespace hushnow
