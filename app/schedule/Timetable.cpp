/*
 * Holds a cleaned, sorted list of weekly periods and converts it to and from one line per period
 * ("Mon 08:00-08:45 Maths"). The constructor is where periods are cleaned, so text input and
 * direct construction agree. at and nextChange read the sorted list against local wall-clock time.
 */
#include "app/schedule/Timetable.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <tuple>

namespace hushnow {
namespace {

constexpr std::array<const char*, 7> dayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Periods are local wall-clock times, so the same HH:mm maps to a different instant across a
// daylight-saving change.
QDateTime on(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::LocalTime); }

}  // namespace

Timetable::Timetable(std::vector<Period> periods) {
    for (Period& p : periods) {
        if (!p.isValid()) continue;
        p.name = p.name.simplified().left(longestName);
        // Names are simplified and cut before the duplicate test, so two periods whose names
        // differ only in spacing count as one.
        if (std::find(periods_.begin(), periods_.end(), p) == periods_.end()) periods_.push_back(std::move(p));
    }
    std::sort(periods_.begin(), periods_.end(), [](const Period& a, const Period& b) {
        return std::tie(a.weekday, a.start, a.end) < std::tie(b.weekday, b.start, b.end);
    });
    // Truncating after sorting keeps the periods earliest in the week, Monday first.
    if (periods_.size() > static_cast<size_t>(mostPeriods)) periods_.resize(mostPeriods);
}

QString Timetable::dayName(int weekday) {
    // 1 is Mon and 7 is Sun, matching QDate::dayOfWeek; any other number gives an empty name.
    return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(dayNames[weekday - 1]) : QString();
}

QString Timetable::line(const Period& p) {
    QString text = dayName(p.weekday) + QLatin1Char(' ') + p.start.toString(QStringLiteral("HH:mm")) +
                   QLatin1Char('-') + p.end.toString(QStringLiteral("HH:mm"));
    if (!p.name.isEmpty()) text += QLatin1Char(' ') + p.name;
    return text;
}

std::optional<Period> Timetable::parseLine(const QString& line) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*([A-Za-z]{3})\\s+(\\d\\d:\\d\\d)-(\\d\\d:\\d\\d)(?:\\s+(.*))?$"));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch()) return std::nullopt;
    Period p;
    // Left at 0 when the three letters name no day, for isValid to judge.
    p.weekday = 0;
    for (int d = 1; d <= 7; ++d)
        if (m.captured(1).compare(dayName(d), Qt::CaseInsensitive) == 0) p.weekday = d;
    p.start = QTime::fromString(m.captured(2), QStringLiteral("HH:mm"));
    p.end = QTime::fromString(m.captured(3), QStringLiteral("HH:mm"));
    // Capture 4 is empty when no name follows the times.
    p.name = m.captured(4).simplified().left(longestName);
    if (!p.isValid()) return std::nullopt;
    return p;
}

Timetable Timetable::fromText(const QString& text) {
    std::vector<Period> periods;
    for (const QString& l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Caps only the parsed lines; duplicates dropped later can leave fewer than mostPeriods.
        if (periods.size() >= static_cast<size_t>(mostPeriods)) break;
        if (const std::optional<Period> p = parseLine(l)) periods.push_back(*p);
    }
    return Timetable(std::move(periods));
}

QString Timetable::text() const {
    QStringList lines;
    for (const Period& p : periods_) lines << line(p);
    return lines.join(QLatin1Char('\n'));
}

std::optional<PeriodOccurrence> Timetable::at(const QDateTime& localTime) const {
    const QDateTime now = localTime.toLocalTime();
    const QDate today = now.date();
    for (const Period& p : periods_) {
        if (p.weekday != today.dayOfWeek()) continue;
        const QDateTime start = on(today, p.start), end = on(today, p.end);
        // The end is exclusive, and because the list is sorted, the earliest-starting match wins
        // when periods overlap.
        if (start <= now && now < end) return PeriodOccurrence{p, start, end};
    }
    return std::nullopt;
}

std::optional<QDateTime> Timetable::nextChange(const QDateTime& localTime) const {
    const QDateTime now = localTime.toLocalTime();
    std::optional<QDateTime> next;
    // Eight dates, today through the same weekday next week, so a day whose only boundary has
    // passed still finds next week's. For example, Monday 11:00 with only Mon 09:00-10:45 gives
    // next Monday 09:00.
    for (int days = 0; days <= 7; ++days) {
        const QDate date = now.date().addDays(days);
        for (const Period& p : periods_) {
            if (p.weekday != date.dayOfWeek()) continue;
            for (const QTime& t : {p.start, p.end}) {
                const QDateTime at = on(date, t);
                // Strictly later, so at exactly a start time the next change is that period's end.
                if (at > now && (!next || at < *next)) next = at;
            }
        }
        if (next) return next;
    }
    // Reached only when none of the eight dates has a boundary, as with an empty timetable, so the
    // result is none.
    return next;
}

}  // namespace hushnow
