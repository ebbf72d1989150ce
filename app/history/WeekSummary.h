#pragma once

#include "app/history/Lesson.h"

#include <QDate>

#include <vector>

namespace hushnow {

// The lessons of one calendar week (Monday to Sunday, local time) summed up,
// so that weeks of different length compare: time loud per hour of
// listening and signs per hour.
struct WeekSummary {
    QDate monday;
    int lessons = 0;
    double listenedSeconds = 0;
    double loudSeconds = 0;
    int signs = 0;

    // Minutes loud per hour of listening; 0 for a week without listening.
    double loudMinutesPerHour() const;
    double signsPerHour() const;

    // One entry per week that has lessons, newest week first.
    static std::vector<WeekSummary> of(const std::vector<Lesson>& lessons);
};

}  // namespace hushnow
