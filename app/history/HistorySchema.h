#pragma once

#include <vector>

namespace hushnow {

// The history database's tables, version by version. A file is brought up
// to `currentVersion` one step at a time, each step in one transaction that
// also sets SQLite's user_version, so a file stopped half-way stays at the
// last whole step.
namespace HistorySchema {

constexpr int currentVersion = 7;

struct Step {
    int version;  // what the file is at after this step
    std::vector<const char*> statements;
};

// Version 1: lessons, their seconds and their sign intervals.
// Version 2: the threshold and detector changes within a lesson, an index on
// the start time, and the history's own preferences.
// Version 3: rows whose lesson is gone are removed.
// Version 4: lesson ids are never reused and the rows of a lesson are deleted
// with it (foreign keys, enforced on every connection).
// Version 5: the stops in listening within a lesson.
// Version 6: the calibration each lesson was recorded under; earlier lessons
// were not calibrated as far as the file knows.
// Version 7: the name of the timetable's period a lesson was.
const std::vector<Step>& steps();

}  // namespace HistorySchema
}  // namespace hushnow
