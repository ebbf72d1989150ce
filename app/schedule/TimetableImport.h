#pragma once

#include "app/schedule/Timetable.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace hushnow {

// The periods of an iCalendar file (what school timetable systems export),
// read with libical. Each timed event whose title contains `titleFilter`
// (any case; empty takes all) becomes a period on the weekday and at the
// times it has on this machine's clock, whatever time zone it was written in;
// a recurring event becomes a period on every weekday it recurs on in its
// first two weeks. All-day events (holidays, term dates) are not lessons and
// are left out, as are events that repeat more often than daily, last no
// time, run past midnight or are cancelled.
struct TimetableImport {
    static constexpr qint64 largestFile = 2 * 1024 * 1024;
    static constexpr int mostEvents = 5000;

    struct Result {
        std::optional<Timetable> timetable;  // none when the file cannot be used
        QString error;                       // why not, in a sentence
        int events = 0;                      // timed events that matched the filter
        int leftOut = 0;                     // events not taken (all-day, filtered out, ...)
    };

    static Result fromBytes(const QByteArray& bytes, const QString& titleFilter);
    static Result fromFile(const QString& path, const QString& titleFilter);
};

}  // namespace hushnow
