#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace hushnow {

// One lesson of the week: every such weekday from `start` to `end` on the
// machine's clock.
struct Period {
    int weekday = 1;  // 1 Monday ... 7 Sunday, as QDate::dayOfWeek()
    QTime start;
    QTime end;
    QString name;

    bool isValid() const { return weekday >= 1 && weekday <= 7 && start.isValid() && end.isValid() && start < end; }
    friend bool operator==(const Period&, const Period&) = default;
};

// A period on a given day.
struct PeriodOccurrence {
    Period period;
    QDateTime start;
    QDateTime end;

    friend bool operator==(const PeriodOccurrence&, const PeriodOccurrence&) = default;
};

// A week of periods, kept in the settings as text, one period a line:
// "Mon 08:15-09:00 Maths". Periods are kept sorted by day and start; periods
// that overlap are allowed, the earlier one counting first.
class Timetable {
public:
    static constexpr int mostPeriods = 200;
    static constexpr int longestName = 80;

    Timetable() = default;
    explicit Timetable(std::vector<Period> periods);

    const std::vector<Period>& periods() const { return periods_; }
    bool isEmpty() const { return periods_.empty(); }

    // The text form; lines that do not read as a period are left out.
    static Timetable fromText(const QString& text);
    QString text() const;
    // "Mon 08:15-09:00 Maths"
    static QString line(const Period& period);
    static std::optional<Period> parseLine(const QString& line);
    // "Mon" ... "Sun"
    static QString dayName(int weekday);

    // The period going on at `localTime`, if any.
    std::optional<PeriodOccurrence> at(const QDateTime& localTime) const;
    // The next start or end of a period after `localTime`, within a week and a day.
    std::optional<QDateTime> nextChange(const QDateTime& localTime) const;

    friend bool operator==(const Timetable&, const Timetable&) = default;

private:
    std::vector<Period> periods_;
};

}  // namespace hushnow
