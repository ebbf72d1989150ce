#include "app/history/HistorySchema.h"

namespace hushnow::HistorySchema {

const std::vector<Step>& steps() {
    static const std::vector<Step> all{
        {1,
         {
             "CREATE TABLE lessons ("
             " id INTEGER PRIMARY KEY,"
             " started_at INTEGER NOT NULL,"  // milliseconds since 1970, UTC
             " duration_s REAL NOT NULL,"
             " loud_s REAL NOT NULL,"
             " sign_count INTEGER NOT NULL,"
             " sign_s REAL NOT NULL,"
             " loudest_db REAL NOT NULL,"
             " average_db REAL NOT NULL,"
             " threshold_db REAL NOT NULL,"
             " detector TEXT NOT NULL)",
             "CREATE TABLE seconds ("
             " lesson_id INTEGER NOT NULL,"
             " second INTEGER NOT NULL,"
             " max_db REAL NOT NULL,"
             " mean_db REAL NOT NULL,"
             " PRIMARY KEY (lesson_id, second)) WITHOUT ROWID",
             "CREATE TABLE signs ("
             " lesson_id INTEGER NOT NULL,"
             " n INTEGER NOT NULL,"
             " start_s REAL NOT NULL,"
             " end_s REAL NOT NULL,"
             " PRIMARY KEY (lesson_id, n)) WITHOUT ROWID",
             "PRAGMA user_version = 1",
         }},
        {2,
         {
             "CREATE TABLE changes ("
             " lesson_id INTEGER NOT NULL,"
             " at_s REAL NOT NULL,"
             " threshold_db REAL NOT NULL,"
             " detector TEXT NOT NULL)",
             "CREATE INDEX changes_by_lesson ON changes (lesson_id, at_s)",
             // Lessons kept before changes were recorded had their start's settings throughout.
             "INSERT INTO changes (lesson_id, at_s, threshold_db, detector)"
             " SELECT id, 0, threshold_db, detector FROM lessons",
             "CREATE INDEX lessons_by_start ON lessons (started_at)",
             "CREATE TABLE preferences (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "PRAGMA user_version = 2",
         }},
    };
    return all;
}

}  // namespace hushnow::HistorySchema
