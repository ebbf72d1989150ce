/*
 * Checks that iCalendar bytes become a weekly timetable of named periods, or else an error whose
 * text starts with a fixed message. A parameterised table covers recurrence rules, time zones, the
 * title filter, skipped events and each error. Separate tests cover the period limit and the round
 * trip of the timetable's own text form. Every expected local time depends on the process time
 * zone set by the berlin initializer at static initialisation.
 */
#include "app/schedule/TimetableImport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

namespace hushnow {
namespace {

// Every expectation below is in Berlin's winter time (UTC+1).
const bool berlin = [] {
    // Setting TZ and calling tzset fixes local time at UTC+1 for these winter weeks, so UTC and
    // New York times have fixed expected local values.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

// Wraps the events in a minimal calendar and turns every line feed, including those inside body,
// into CRLF, the line ending iCalendar uses. Test bodies can then be written with plain \n.
QByteArray calendar(const QByteArray& body) {
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//School//Timetable//EN\n" + body + "END:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}

// The UID comes from the hash of the event's own lines, so distinct events in one file get
// distinct identifiers, while identical events would share one.
QByteArray event(const QByteArray& lines) {
    return "BEGIN:VEVENT\nUID:" + QByteArray::number(qHash(lines)) + "\n" + lines + "END:VEVENT\n";
}

// A zone carried inside the file with a winter offset of -05:00. A New York 08:00 event in
// December is 13:00 UTC and 14:00 local, as the anotherZoneDefinedInTheFile case expects.
const QByteArray newYork =
    "BEGIN:VTIMEZONE\nTZID:America/New_York\nBEGIN:STANDARD\nDTSTART:19701101T020000\n"
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nTZNAME:EST\nEND:STANDARD\n"
    "BEGIN:DAYLIGHT\nDTSTART:19700308T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\nTZOFFSETFROM:-0500\n"
    "TZOFFSETTO:-0400\nTZNAME:EDT\nEND:DAYLIGHT\nEND:VTIMEZONE\n";

// When ok is true, periods is the whole expected timetable text; when it is false, periods is the
// prefix the error must start with.
struct IcsCase {
    const char* name;
    QByteArray file;
    const char* filter;
    const char* periods;  // the timetable's text, or the start of the error
    bool ok = true;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const IcsCase& c, std::ostream* os) { *os << c.name; }

class IcsFiles : public ::testing::TestWithParam<IcsCase> {};

TEST_P(IcsFiles, BecomeAWeekOfPeriodsOrAClearError) {
    // Ties each case to the zone initializer having run.
    ASSERT_TRUE(berlin);
    const IcsCase& c = GetParam();
    const TimetableImport::Result r = TimetableImport::fromBytes(c.file, QString::fromUtf8(c.filter));
    if (c.ok) {
        ASSERT_TRUE(r.timetable) << r.error.toStdString();
        EXPECT_EQ(r.timetable->text().toStdString(), c.periods);
    } else {
        EXPECT_FALSE(r.timetable);
        // Errors are compared by prefix, so the message may carry detail after the fixed text.
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.periods))) << r.error.toStdString();
    }
}

// Worked cases: utcTimes reads 09:00Z on Tuesday as 10:00 local. DAILY with COUNT=5 from a Monday
// gives Monday through Friday, and DURATION PT45M ends each at 10:45. The SECONDLY event is
// dropped while Music still imports. The filter is matched without regard to case. The last lambda
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, IcsFiles,
    ::testing::Values(
        IcsCase{"weeklyOnTwoDays",
                calendar(event("DTSTART;TZID=Europe/Berlin:20261214T081500\nDTEND;TZID=Europe/Berlin:20261214T090000\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\nSUMMARY:Maths 7b\n")),
                "", "Mon 08:15-09:00 Maths 7b\nWed 08:15-09:00 Maths 7b"},
        IcsCase{"dailyForAWeekOfSchool",
                calendar(event("DTSTART:20261214T100000\nDURATION:PT45M\nRRULE:FREQ=DAILY;COUNT=5\nSUMMARY:Reading\n")),
                "",
                "Mon 10:00-10:45 Reading\nTue 10:00-10:45 Reading\nWed 10:00-10:45 Reading\n"
                "Thu 10:00-10:45 Reading\nFri 10:00-10:45 Reading"},
        IcsCase{"utcTimes", calendar(event("DTSTART:20261215T090000Z\nDTEND:20261215T094500Z\nSUMMARY:Physics\n")), "",
                "Tue 10:00-10:45 Physics"},
        IcsCase{"anotherZoneDefinedInTheFile",
                calendar(newYork + event("DTSTART;TZID=America/New_York:20261216T080000\n"
                                         "DTEND;TZID=America/New_York:20261216T084500\nSUMMARY:History\n")),
                "", "Wed 14:00-14:45 History"},
        IcsCase{"floatingTimesAreTheClockOnTheWall",
                calendar(event("DTSTART:20261218T130000\nDTEND:20261218T134500\nSUMMARY:Art\n")), "",
                "Fri 13:00-13:45 Art"},
        IcsCase{"allDayHolidaysAndCancelledLessonsAreLeftOut",
                calendar(event("DTSTART;VALUE=DATE:20261221\nDTEND;VALUE=DATE:20261222\nSUMMARY:Holiday\n") +
                         event("DTSTART:20261214T081500\nDTEND:20261214T090000\nSTATUS:CANCELLED\nSUMMARY:Maths\n") +
                         event("DTSTART:20261214T091500\nDTEND:20261214T100000\nSUMMARY:Music\n")),
                "", "Mon 09:15-10:00 Music"},
        IcsCase{"filterOnTheTitle",
                calendar(event("DTSTART:20261214T081500\nDTEND:20261214T090000\nSUMMARY:Maths 7b\n") +
                         event("DTSTART:20261214T160000\nDTEND:20261214T170000\nSUMMARY:Staff meeting\n")),
                "MATHS", "Mon 08:15-09:00 Maths 7b"},
        IcsCase{"repeatingEverySecondIsNoLesson",
                calendar(event("DTSTART:20261214T081500\nDTEND:20261214T081501\nRRULE:FREQ=SECONDLY\nSUMMARY:Spam\n") +
                         event("DTSTART:20261214T091500\nDTEND:20261214T100000\nSUMMARY:Music\n")),
                "", "Mon 09:15-10:00 Music"},
        IcsCase{"notICalendar", "Subject,Start,End\nMaths,08:15,09:00\n", "", "This is not an iCalendar", false},
        IcsCase{"binary", QByteArray("BEGIN:VCALENDAR\0\x01\x02", 18), "", "This is not an iCalendar", false},
        IcsCase{"unreadableStart", calendar(event("DTSTART:tomorrow morning\nSUMMARY:Maths\n")), "",
                "The event \"Maths\" has no start time", false},
        IcsCase{"nothingTimed", calendar(event("DTSTART;VALUE=DATE:20261221\nSUMMARY:Holiday\n")), "",
                "The file holds no timed events", false},
        IcsCase{"empty", calendar(""), "", "The file holds no timed events", false},
        IcsCase{"filterMatchesNothing",
                calendar(event("DTSTART:20261214T081500\nDTEND:20261214T090000\nSUMMARY:Maths\n")), "Latin",
                "No lesson in the file matches the filter", false},
        IcsCase{"huge", calendar(QByteArray(3 * 1024 * 1024, 'X')), "", "The file is too large", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each lesson i starts at 08:00 plus i minutes, so i = 61 starts at 09:01:00. 250 one-minute
// lessons exceed the limit of 200, and the whole import is refused instead of keeping the first
// 200.
TEST(IcsFile, TooManyPeriodsIsRefusedWhole) {
    QByteArray events;
    // 250 different lessons on Monday.
    for (int i = 0; i < 250; ++i)
        events += event(QStringLiteral("DTSTART:20261214T%1%2\nDURATION:PT1M\nSUMMARY:L%3\n")
                            .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                            .arg(QStringLiteral("%1").arg(i % 60, 2, 10, QLatin1Char('0')) + "00")
                            .arg(i)
                            .toUtf8());
    const TimetableImport::Result r = TimetableImport::fromBytes(calendar(events), {});
    EXPECT_FALSE(r.timetable);
    EXPECT_TRUE(r.error.startsWith("The file makes more than 200 periods")) << r.error.toStdString();
}

// fromText matches day names case-insensitively, trims the name, and orders lines by day. It drops
// lines with an end before the start, an hour past 23 or an unknown day, merges the exact
// duplicate, and keeps a period with no name.
TEST(TimetableText, ReadsBackAsWrittenAndSkipsWhatIsNotAPeriod) {
    const Timetable t = Timetable::fromText(QStringLiteral(
        "tue 10:00-10:45  Physics \nMon 08:15-09:00 Maths\nMon 09:00-08:00 Backwards\nSomeday 08:00-09:00 X\n"
        "Wed 25:00-26:00 Late\nMon 08:15-09:00 Maths\nFri 13:00-13:45"));
    EXPECT_EQ(t.text(), QStringLiteral("Mon 08:15-09:00 Maths\nTue 10:00-10:45 Physics\nFri 13:00-13:45"));
    // The printed text parses back to an equal timetable.
    EXPECT_EQ(Timetable::fromText(t.text()), t);
}

}  // namespace
}  // namespace hushnow
