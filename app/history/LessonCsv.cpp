#include "app/history/LessonCsv.h"

#include <charconv>
#include <cstdlib>
#include <cmath>

namespace hushnow::LessonCsv {
namespace {

constexpr double silenceDb = -119;  // at or below: nothing heard

// One decimal whatever the locale; a value that rounds to zero has no sign.
void appendNumber(QByteArray& row, double value) {
    if (!std::isfinite(value)) value = 0;
    if (std::fabs(value) < 0.05) value = 0;
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    row.append(text, static_cast<qsizetype>(result.ptr - text));
}

// Local time, as the tab shows it, with its offset from UTC (ISO 8601), so
// that a spreadsheet can still line up lessons across a clock change.
// A text cell: quoted where it holds a comma, a quote or a line break, and
// kept from reading as a formula in a spreadsheet (the names come from
// imported calendars).
void appendText(QByteArray& row, const QString& text) {
    QString cell = text;
    if (!cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.front())) cell.prepend(QLatin1Char('\''));
    QByteArray bytes = cell.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        bytes.replace('"', "\"\"");
        bytes = '"' + bytes + '"';
    }
    row += bytes;
}

void appendTime(QByteArray& row, const QDateTime& time) {
    if (!time.isValid()) return;
    const QDateTime local = time.toLocalTime();
    row += local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    const int offset = local.offsetFromUtc();
    if (offset == 0) {
        row += 'Z';
        return;
    }
    const int minutes = std::abs(offset) / 60;
    row += offset < 0 ? '-' : '+';
    row += QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'))
               .toLatin1();
}

}  // namespace

QByteArray lessonListHeader() {
    return "lesson_id,started_at,ended_at,duration_s,loud_s,signs,sign_s,loudest_dbfs,average_dbfs,threshold_dbfs,"
           "detector,quiet_s,paused_s,loudest_db_spl,average_db_spl,threshold_db_spl,name\n";
}

QByteArray lessonRow(const Lesson& lesson) {
    QByteArray row;
    if (lesson.id > 0) row += QByteArray::number(static_cast<qlonglong>(lesson.id));
    row += ',';
    appendTime(row, lesson.startedAt);
    row += ',';
    if (lesson.startedAt.isValid()) appendTime(row, lesson.endedAt());
    for (double value : {lesson.durationSeconds, lesson.loudSeconds}) {
        row += ',';
        appendNumber(row, value);
    }
    row += ',';
    row += QByteArray::number(lesson.signCount);
    for (double value : {lesson.signSeconds, lesson.loudestDb, lesson.averageDb, lesson.thresholdDb}) {
        row += ',';
        appendNumber(row, value);
    }
    row += ',';
    const std::string_view detector = rawValue(lesson.detector);
    row.append(detector.data(), static_cast<qsizetype>(detector.size()));
    for (double value : {lesson.quietSeconds(), lesson.pausedSeconds}) {
        row += ',';
        appendNumber(row, value);
    }
    // In dB SPL only with the calibration the lesson was recorded under.
    for (double value : {lesson.loudestDb, lesson.averageDb, lesson.thresholdDb}) {
        row += ',';
        if (lesson.splOffsetDb && value > silenceDb) appendNumber(row, value + *lesson.splOffsetDb);
    }
    row += ',';
    appendText(row, lesson.name);
    row += '\n';
    return row;
}

QByteArray lessonList(const std::vector<Lesson>& lessons) {
    QByteArray csv = lessonListHeader();
    for (const Lesson& lesson : lessons) csv += lessonRow(lesson);
    return csv;
}

QByteArray lessonSeconds(const LessonDetail& detail) {
    QByteArray csv = "lesson_id,second,time,max_dbfs,mean_dbfs,threshold_dbfs,sign_up\n";
    const QByteArray id = QByteArray::number(static_cast<qlonglong>(detail.lesson.id));
    for (const LessonSecond& second : detail.seconds) {
        csv += id;
        csv += ',';
        csv += QByteArray::number(second.second);
        csv += ',';
        appendTime(csv, detail.lesson.startedAt.addSecs(second.second));
        for (double value : {static_cast<double>(second.maxDb), static_cast<double>(second.meanDb),
                             detail.thresholdAt(second.second)}) {
            csv += ',';
            appendNumber(csv, value);
        }
        csv += detail.signUpDuring(second.second, second.second + 1) ? ",1\n" : ",0\n";
    }
    return csv;
}

}  // namespace hushnow::LessonCsv
