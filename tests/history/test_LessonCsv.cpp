/*
 * Checks LessonCsv's exports of the lesson history. Each lesson becomes one row, with times as ISO
 * 8601 local time plus offset and numbers to one decimal in the C locale, whatever the default.
 * The dB SPL columns are filled only when the lesson was calibrated. Names are quoted or prefixed
 * so a spreadsheet reads them as text. The per-second export repeats the threshold in force and
 * marks the seconds the sign was up. Zone cases set TZ for one test and restore it afterwards.
 */
#include "app/history/LessonCsv.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

namespace hushnow {
namespace {

// A fixed UTC start keeps every expected time exact.
const QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(8, 15, 0), Qt::UTC);

struct ListCase {
    const char* name;
    Lesson lesson;
    const char* row;
};

class LessonListCsvTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(LessonListCsvTest, RowHoldsTheLessonInTheCLocale) {
    // A German default locale would write decimal commas; the CSV never does.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LessonCsv::lessonRow(GetParam().lesson).toStdString(), GetParam().row);
    // Put back so later tests run under the C locale.
    QLocale::setDefault(QLocale::c());
}

// A lesson that stopped listening for a while: quiet is what it listened under the threshold.
const Lesson paused = [] {
    // Quiet is 3000 minus 240 paused minus 600 loud, giving 2160.0 in the row.
    Lesson lesson{21, start, 3000, 600, 4, 90, -7, -30, -28, DetectorMode::rms};
    lesson.pausedSeconds = 240;
    return lesson;
}();

const Lesson calibrated = [] {
    // With offset 100.3, loudest -20 reads 80.3, average -32.5 reads 67.8 and threshold -25 reads
    // 75.3.
    Lesson lesson{8, start, 60, 10, 1, 5, -20, -32.5, -25, DetectorMode::rms};
    lesson.splOffsetDb = 100.3;
    return lesson;
}();
const Lesson calibratedSilent = [] {
    // At the -120 and -140 floor values the SPL level columns stay blank, but the threshold is
    // still converted.
    Lesson lesson{9, start, 60, 0, 0, 0, -120, -140, -25, DetectorMode::rms};
    lesson.splOffsetDb = 100.3;
    return lesson;
}();
Lesson named(const char* name) {
    Lesson lesson{5, start, 60, 0, 0, 0, -50, -55, -28, DetectorMode::rms};
    lesson.name = QString::fromUtf8(name);
    return lesson;
}

// Quiet for the first row is 2712.44 - 301.25 = 2411.2. End times drop fractions of a second, so
// 59.96 s ends at 08:15:59 while its duration reads 60.0. -0.04 prints as 0.0, without a sign.
INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonListCsvTest,
    ::testing::Values(
        ListCase{
            "Typical", Lesson{12, start, 2712.44, 301.25, 3, 65.96, -8.26, -31.54, -28, DetectorMode::rms},
            "12,2026-12-14T08:15:00Z,2026-12-14T09:00:12Z,2712.4,301.2,3,66.0,-8.3,-31.5,-28.0,rms,2411.2,0.0,,,,\n"},
        ListCase{"QuietToTheFloor", Lesson{3, start, 59.96, 0, 0, 0, -120, -140, -45.5, DetectorMode::peak},
                 "3,2026-12-14T08:15:00Z,2026-12-14T08:15:59Z,60.0,0.0,0,0.0,-120.0,-140.0,-45.5,peak,60.0,0.0,,,,\n"},
        ListCase{
            "WithAGap", paused,
            "21,2026-12-14T08:15:00Z,2026-12-14T09:05:00Z,3000.0,600.0,4,90.0,-7.0,-30.0,-28.0,rms,2160.0,240.0,,,,\n"},
        ListCase{"NearZeroHasNoSign", Lesson{4, start, 1, 0.01, 0, 0, -0.04, -0.01, 0, DetectorMode::rms},
                 "4,2026-12-14T08:15:00Z,2026-12-14T08:15:01Z,1.0,0.0,0,0.0,0.0,0.0,0.0,rms,1.0,0.0,,,,\n"},
        // Calibrated: the room's figures and the threshold also in dB SPL, with the lesson's own offset.
        ListCase{"Calibrated", calibrated,
                 "8,2026-12-14T08:15:00Z,2026-12-14T08:16:00Z,60.0,10.0,1,5.0,-20.0,-32.5,-25.0,rms,50.0,0.0,"
                 "80.3,67.8,75.3,\n"},
        ListCase{"CalibratedButNothingHeard", calibratedSilent,
                 "9,2026-12-14T08:15:00Z,2026-12-14T08:16:00Z,60.0,0.0,0,0.0,-120.0,-140.0,-25.0,rms,60.0,0.0,"
                 ",,75.3,\n"},
        // A lesson judged from a recording has no place in the history and no date.
        ListCase{"FromARecording", Lesson{0, QDateTime(), 30, 12.5, 1, 9, -6, -20, -28, DetectorMode::rms},
                 ",,,30.0,12.5,1,9.0,-6.0,-20.0,-28.0,rms,17.5,0.0,,,,\n"},
        // A period's name, as a spreadsheet reads it back: quoted where it
        // must be, and never a formula.
        ListCase{
            "Named", named("Maths"),
            "5,2026-12-14T08:15:00Z,2026-12-14T08:16:00Z,60.0,0.0,0,0.0,-50.0,-55.0,-28.0,rms,60.0,0.0,,,,Maths\n"},
        ListCase{"NameWithACommaAndQuotes", named("Art, \"Music\""),
                 "5,2026-12-14T08:15:00Z,2026-12-14T08:16:00Z,60.0,0.0,0,0.0,-50.0,-55.0,-28.0,rms,60.0,0.0,,,,\"Art, "
                 "\"\"Music\"\"\"\n"},
        ListCase{"NameLikeAFormula", named("=HYPERLINK(\"x\")"),
                 "5,2026-12-14T08:15:00Z,2026-12-14T08:16:00Z,60.0,0.0,0,0.0,-50.0,-55.0,-28.0,rms,60.0,0.0,,,,\"'="
                 "HYPERLINK(\"\"x\"\")\"\n"},
        ListCase{"NameLikeANumber", named("-1"),
                 "5,2026-12-14T08:15:00Z,2026-12-14T08:16:00Z,60.0,0.0,0,0.0,-50.0,-55.0,-28.0,rms,60.0,0.0,,,,'-1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows follow the given order, not the lesson ids, after a single header line.
TEST(LessonCsv, ListHasOneHeaderAndARowPerLesson) {
    const std::vector<Lesson> lessons{Lesson{2, start.addDays(1), 60, 0, 0, 0, -50, -55, -28, DetectorMode::rms},
                                      Lesson{1, start, 60, 0, 0, 0, -50, -55, -28, DetectorMode::rms}};
    const QList<QByteArray> lines = LessonCsv::lessonList(lessons).split('\n');
    ASSERT_EQ(lines.size(), 4);  // the last line ends the file
    EXPECT_EQ(lines[0],
              "lesson_id,started_at,ended_at,duration_s,loud_s,signs,sign_s,loudest_dbfs,average_dbfs,"
              "threshold_dbfs,detector,quiet_s,paused_s,loudest_db_spl,average_db_spl,threshold_db_spl,name");
    EXPECT_TRUE(lines[1].startsWith("2,2026-12-15T08:15:00Z,"));
    EXPECT_TRUE(lines[2].startsWith("1,2026-12-14T08:15:00Z,"));
    EXPECT_EQ(lines[3], "");
}

// Seconds 0 and 1 take the -28 threshold set at 0, and seconds 2 and 4 take the -24 change at 2.
// The sign from 1.25 to 2.75 overlaps seconds 1 and 2 only. No row is written for the missing
// second 3.
TEST(LessonCsv, SecondsCarryTheThresholdInForceAndTheSign) {
    LessonDetail detail;
    detail.lesson = Lesson{5, start, 4, 2, 1, 1.5, -10, -30, -28, DetectorMode::rms};
    detail.seconds = {{0, -40.04f, -42.5f}, {1, -10.25f, -12}, {2, -20, -22}, {4, -60, -61}};
    detail.signs = {{0, 1.25, 2.75}};
    detail.changes = {{0, -28, DetectorMode::rms}, {2, -24, DetectorMode::peak}};
    EXPECT_EQ(LessonCsv::lessonSeconds(detail).toStdString(),
              "lesson_id,second,time,max_dbfs,mean_dbfs,threshold_dbfs,sign_up\n"
              "5,0,2026-12-14T08:15:00Z,-40.0,-42.5,-28.0,0\n"
              "5,1,2026-12-14T08:15:01Z,-10.2,-12.0,-28.0,1\n"
              "5,2,2026-12-14T08:15:02Z,-20.0,-22.0,-24.0,1\n"
              "5,4,2026-12-14T08:15:04Z,-60.0,-61.0,-24.0,0\n");
}

// Times are the local ones the tab shows, each with its offset from UTC.
struct ZoneCase {
    const char* name;
    const char* zone;
    QDateTime start;
    double seconds;
    const char* startedAt;
    const char* endedAt;
};

class LessonCsvZoneTest : public ::testing::TestWithParam<ZoneCase> {
protected:
    // tzset makes the C runtime reread TZ, so local times follow the case's zone.
    void SetUp() override {
        saved_ = qgetenv("TZ");
        hadZone_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", GetParam().zone);
        tzset();
    }
    // Restores TZ, or unsets it if it was unset before, so later tests keep the machine's zone.
    void TearDown() override {
        if (hadZone_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray saved_;
    bool hadZone_ = false;
};

// Field 1 is started_at and field 2 ended_at; the per-second export's time column must match the
// start.
TEST_P(LessonCsvZoneTest, TimesAreLocalWithTheirOffset) {
    const ZoneCase& c = GetParam();
    const Lesson lesson{9, c.start, c.seconds, 0, 0, 0, -50, -55, -28, DetectorMode::rms};
    const QList<QByteArray> fields = LessonCsv::lessonRow(lesson).split(',');
    ASSERT_GT(fields.size(), 3);
    EXPECT_EQ(fields[1].toStdString(), c.startedAt);
    EXPECT_EQ(fields[2].toStdString(), c.endedAt);

    LessonDetail detail;
    detail.lesson = lesson;
    detail.seconds = {{0, -40, -41}};
    EXPECT_EQ(LessonCsv::lessonSeconds(detail).split('\n')[1].split(',')[2].toStdString(), c.startedAt);
}

// Offsets belong to each instant. The clock-change lesson starts at +01:00 and ends at +02:00, and
// St John's shows a half-hour offset.
INSTANTIATE_TEST_SUITE_P(
    Zones, LessonCsvZoneTest,
    ::testing::Values(
        ZoneCase{"Utc", "UTC", start, 60, "2026-12-14T08:15:00Z", "2026-12-14T08:16:00Z"},
        ZoneCase{"BerlinWinter", "Europe/Berlin", start, 60, "2026-12-14T09:15:00+01:00", "2026-12-14T09:16:00+01:00"},
        ZoneCase{"BerlinSummer", "Europe/Berlin", QDateTime(QDate(2026, 6, 15), QTime(8, 15), Qt::UTC), 60,
                 "2026-06-15T10:15:00+02:00", "2026-06-15T10:16:00+02:00"},
        // Clocks go forward at 01:00 UTC during the lesson.
        ZoneCase{"BerlinClockChange", "Europe/Berlin", QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC), 3600,
                 "2026-03-29T01:30:00+01:00", "2026-03-29T03:30:00+02:00"},
        ZoneCase{"StJohns", "America/St_Johns", start, 60, "2026-12-14T04:45:00-03:30", "2026-12-14T04:46:00-03:30"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hushnow
