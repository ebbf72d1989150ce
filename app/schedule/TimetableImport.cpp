/*
 * Converts an iCalendar file into a Timetable. fromFile checks the size and hands the bytes to
 * fromBytes. fromBytes refuses what is not a calendar, parses it with libical and walks each
 * VEVENT. It filters by title, skips all-day, cancelled and sub-daily events, and expands the rest
 * over two weeks through libical's recurrence callback, addSpan, which appends one Period per
 * occurrence through the shared Expansion. Equal periods from repeated weeks are then dropped, and
 * the result is refused when no event was taken or too many periods remain.
 */
#include "app/schedule/TimetableImport.h"

#include <QFile>

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace hushnow {
namespace {

// How far from its first occurrence a recurring event is followed: two
// weeks show every weekday a weekly or fortnightly lesson falls on.
constexpr int followedDays = 14;

// Lets unique_ptr free the parsed tree with libical's own free function on every return path of
// fromBytes.
struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// State passed through libical's void pointer to addSpan: whether the event's times are floating,
// its title, the vector periods go to, and a count of occurrences seen so far for the cap.
struct Expansion {
    bool floating = false;
    QString name;
    std::vector<Period>* periods;
    int spans = 0;
};

// A moment of the event on this machine's clock. libical gives floating
// times (no zone) as if they were UTC: they are the wall clock as written.
QDateTime local(time_t t, bool floating) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t), Qt::UTC);
    if (floating) return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
    return utc.toLocalTime();
}

// Called by libical once per occurrence. An occurrence crossing midnight is dropped, except one
// ending exactly at the next midnight, which becomes a period to 23:59: Mon 22:00 to Tue 00:00
// gives Mon 22:00-23:59. Seconds are cut off, so 08:15:30 becomes 08:15, and a period left with no
// length fails isValid and is not added.
void addSpan(icalcomponent*, icaltime_span* span, void* data) {
    auto& e = *static_cast<Expansion*>(data);
    // A recurrence rule could still name thousands of moments in two weeks.
    if (++e.spans > 200) return;
    const QDateTime start = local(span->start, e.floating), end = local(span->end, e.floating);
    if (start.date() != end.date() && !(end.time() == QTime(0, 0) && start.date().addDays(1) == end.date())) return;
    Period p{start.date().dayOfWeek(), start.time(), end.date() == start.date() ? end.time() : QTime(23, 59), e.name};
    p.start = QTime(p.start.hour(), p.start.minute());
    p.end = QTime(p.end.hour(), p.end.minute());
    if (p.isValid()) e.periods->push_back(p);
}

// Only rules finer than a day are caught; daily, weekly and coarser frequencies return false.
bool repeatsMoreThanDaily(icalcomponent* event) {
    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype r = icalproperty_get_rrule(rule);
        if (r.freq == ICAL_SECONDLY_RECURRENCE || r.freq == ICAL_MINUTELY_RECURRENCE ||
            r.freq == ICAL_HOURLY_RECURRENCE)
            return true;
    }
    return false;
}

TimetableImport::Result failed(const QString& error) {
    TimetableImport::Result r;
    r.error = error;
    return r;
}

}  // namespace

TimetableImport::Result TimetableImport::fromFile(const QString& path, const QString& titleFilter) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
    // Checked before reading, and one byte beyond the limit is read so that fromBytes still
    // refuses a file that grew in between.
    if (file.size() > largestFile)
        return failed(QStringLiteral("The file is too large for a timetable (more than 2 MB)."));
    return fromBytes(file.read(largestFile + 1), titleFilter);
}

TimetableImport::Result TimetableImport::fromBytes(const QByteArray& bytes, const QString& titleFilter) {
    if (bytes.size() > largestFile)
        return failed(QStringLiteral("The file is too large for a timetable (more than 2 MB)."));
    // A quick refusal before libical sees the text; a NUL byte would also cut the text short,
    // since the parser is given a C string.
    if (!bytes.trimmed().startsWith("BEGIN:VCALENDAR") || bytes.contains('\0'))
        return failed(QStringLiteral("This is not an iCalendar (.ics) file."));

    // A malformed file is a refusal, never the end of the program.
    icalerror_set_errors_are_fatal(0);
    const std::unique_ptr<icalcomponent, ComponentDeleter> root(icalparser_parse_string(bytes.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return failed(QStringLiteral("This is not an iCalendar (.ics) file."));
    // Counted before any expansion, so an oversized file is refused before the per-event work
    // starts.
    if (icalcomponent_count_components(root.get(), ICAL_VEVENT_COMPONENT) > mostEvents)
        return failed(QStringLiteral("The file holds more than %1 events, too many for a timetable.").arg(mostEvents));

    Result result;
    std::vector<Period> periods;
    for (icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
        const char* summary = icalcomponent_get_summary(event);
        const QString name = QString::fromUtf8(summary ? summary : "").simplified();
        // The filter is trimmed, and an empty or blank filter takes every event; a filtered-out
        // event counts as left out.
        if (!titleFilter.trimmed().isEmpty() && !name.contains(titleFilter.trimmed(), Qt::CaseInsensitive)) {
            ++result.leftOut;
            continue;
        }
        const icaltimetype start = icalcomponent_get_dtstart(event);
        // One unreadable start refuses the whole import rather than giving a timetable with
        // lessons missing.
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
            return failed(QStringLiteral("The event \"%1\" has no start time that can be read; nothing was imported.")
                              .arg(name.left(40)));
        }
        // is_date marks an all-day event, which has no time of day to become a period.
        if (start.is_date || icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED || repeatsMoreThanDaily(event)) {
            ++result.leftOut;
            continue;
        }
        // A start with no zone and not in UTC is floating, so local() keeps its written wall time
        // instead of converting it.
        Expansion e{start.zone == nullptr && !icaltime_is_utc(start), name, &periods};
        // A day's margin either side: the window's ends and the event's
        // times need not be reckoned in the same zone.
        icaltimetype from = start, until = start;
        icaltime_adjust(&from, -1, 0, 0, 0);
        icaltime_adjust(&until, followedDays + 1, 0, 0, 0);
        const size_t before = periods.size();
        icalcomponent_foreach_recurrence(event, from, until, addSpan, &e);
        // An event whose occurrences were all dropped (past midnight, no length, over the cap)
        // counts as left out, not as imported.
        if (periods.size() == before) {
            ++result.leftOut;
            continue;
        }
        ++result.events;
    }
    if (result.events == 0)
        return failed(titleFilter.trimmed().isEmpty()
                          ? QStringLiteral("The file holds no timed events; nothing was imported.")
                          : QStringLiteral("No lesson in the file matches the filter; nothing was imported."));
    // The same weekly lesson appears in both weeks as equal periods; only the first of each is
    // kept, in file order.
    std::vector<Period> distinct;
    for (const Period& p : periods)
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
    // The limit is on distinct periods, after duplicates are gone.
    if (distinct.size() > static_cast<size_t>(Timetable::mostPeriods))
        return failed(QStringLiteral("The file makes more than %1 periods a week, too many for a timetable; "
                                     "nothing was imported. A title filter may pick the lessons.")
                          .arg(Timetable::mostPeriods));
    result.timetable = Timetable(std::move(distinct));
    return result;
}

}  // namespace hushnow
