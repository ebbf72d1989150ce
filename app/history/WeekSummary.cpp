/*
 * Groups lessons by local calendar week and turns the summed listening time into hourly rates.
 */
#include "app/history/WeekSummary.h"

#include <algorithm>
#include <map>

namespace hushnow {

double WeekSummary::loudMinutesPerHour() const {
    // 600 loud seconds in 7200 listened give 10 minutes over 2 hours, so 5 per hour.
    return listenedSeconds > 0 ? loudSeconds / 60 / (listenedSeconds / 3600) : 0;
}

double WeekSummary::signsPerHour() const { return listenedSeconds > 0 ? signs / (listenedSeconds / 3600) : 0; }

std::vector<WeekSummary> WeekSummary::of(const std::vector<Lesson>& lessons) {
    // Keyed by Monday in descending order, so the result comes out newest week first.
    std::map<QDate, WeekSummary, std::greater<>> weeks;
    for (const Lesson& lesson : lessons) {
        const QDate day = lesson.startedAt.toLocalTime().date();
        // dayOfWeek is 1 for Monday, so a Wednesday (3) steps back 2 days.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        WeekSummary& week = weeks[monday];
        week.monday = monday;
        ++week.lessons;
        week.listenedSeconds += lesson.listenedSeconds();
        week.loudSeconds += lesson.loudSeconds;
        week.signs += lesson.signCount;
    }
    std::vector<WeekSummary> result;
    result.reserve(weeks.size());
    for (auto& [monday, week] : weeks) result.push_back(week);
    return result;
}

}  // namespace hushnow
