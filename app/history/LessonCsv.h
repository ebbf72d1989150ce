#pragma once

#include "app/history/Lesson.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace hushnow {

// The lesson list and one lesson's seconds as CSV, the same from the History
// tab and from hushnow-history. Numbers in the C locale with one decimal,
// times in ISO 8601 local time with the offset from UTC ("Z" where it is
// none), one header line.
namespace LessonCsv {

// lesson_id,started_at,ended_at,duration_s,loud_s,signs,sign_s,loudest_dbfs,average_dbfs,threshold_dbfs,detector,
// quiet_s,paused_s,loudest_db_spl,average_db_spl,threshold_db_spl (quiet: listening under the threshold; paused: the
// gaps in listening; the dB SPL figures with the lesson's own calibration, empty when it was not calibrated or
// nothing was heard). Loudest and average are the room's level, the threshold the detector's.
QByteArray lessonListHeader();
QByteArray lessonRow(const Lesson& lesson);
QByteArray lessonList(const std::vector<Lesson>& lessons);

// lesson_id,second,time,max_dbfs,mean_dbfs,threshold_dbfs,sign_up
QByteArray lessonSeconds(const LessonDetail& detail);

}  // namespace LessonCsv
}  // namespace hushnow
