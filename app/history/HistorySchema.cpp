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
        {3,
         {
             // Rows left by a lesson deleted while it was still being written:
             // they would otherwise show up in whichever lesson took its id next.
             "DELETE FROM seconds WHERE lesson_id NOT IN (SELECT id FROM lessons)",
             "DELETE FROM signs WHERE lesson_id NOT IN (SELECT id FROM lessons)",
             "DELETE FROM changes WHERE lesson_id NOT IN (SELECT id FROM lessons)",
             "PRAGMA user_version = 3",
         }},
        {4,
         {
             // Ids are never given out twice, and a lesson's rows go with it.
             // The tables are built anew and filled from the old ones; foreign
             // keys are off while a step runs, so dropping `lessons` takes
             // nothing else with it.
             "CREATE TABLE lessons_new ("
             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " started_at INTEGER NOT NULL,"
             " duration_s REAL NOT NULL,"
             " loud_s REAL NOT NULL,"
             " sign_count INTEGER NOT NULL,"
             " sign_s REAL NOT NULL,"
             " loudest_db REAL NOT NULL,"
             " average_db REAL NOT NULL,"
             " threshold_db REAL NOT NULL,"
             " detector TEXT NOT NULL)",
             "INSERT INTO lessons_new SELECT id, started_at, duration_s, loud_s, sign_count, sign_s, loudest_db,"
             " average_db, threshold_db, detector FROM lessons",
             "CREATE TABLE seconds_new ("
             " lesson_id INTEGER NOT NULL REFERENCES lessons (id) ON DELETE CASCADE,"
             " second INTEGER NOT NULL,"
             " max_db REAL NOT NULL,"
             " mean_db REAL NOT NULL,"
             " PRIMARY KEY (lesson_id, second)) WITHOUT ROWID",
             "INSERT INTO seconds_new SELECT lesson_id, second, max_db, mean_db FROM seconds",
             "CREATE TABLE signs_new ("
             " lesson_id INTEGER NOT NULL REFERENCES lessons (id) ON DELETE CASCADE,"
             " n INTEGER NOT NULL,"
             " start_s REAL NOT NULL,"
             " end_s REAL NOT NULL,"
             " PRIMARY KEY (lesson_id, n)) WITHOUT ROWID",
             "INSERT INTO signs_new SELECT lesson_id, n, start_s, end_s FROM signs",
             "CREATE TABLE changes_new ("
             " lesson_id INTEGER NOT NULL REFERENCES lessons (id) ON DELETE CASCADE,"
             " at_s REAL NOT NULL,"
             " threshold_db REAL NOT NULL,"
             " detector TEXT NOT NULL)",
             "INSERT INTO changes_new SELECT lesson_id, at_s, threshold_db, detector FROM changes ORDER BY rowid",
             "DROP TABLE seconds",
             "DROP TABLE signs",
             "DROP TABLE changes",
             "DROP TABLE lessons",
             "ALTER TABLE lessons_new RENAME TO lessons",
             "ALTER TABLE seconds_new RENAME TO seconds",
             "ALTER TABLE signs_new RENAME TO signs",
             "ALTER TABLE changes_new RENAME TO changes",
             "CREATE INDEX changes_by_lesson ON changes (lesson_id, at_s)",
             "CREATE INDEX lessons_by_start ON lessons (started_at)",
             "PRAGMA user_version = 4",
         }},
        {5,
         {
             // A lesson goes on after a short stop in listening; the stops are kept.
             "ALTER TABLE lessons ADD COLUMN paused_s REAL NOT NULL DEFAULT 0",
             "CREATE TABLE gaps ("
             " lesson_id INTEGER NOT NULL REFERENCES lessons (id) ON DELETE CASCADE,"
             " start_s REAL NOT NULL,"
             " end_s REAL NOT NULL,"
             " PRIMARY KEY (lesson_id, start_s)) WITHOUT ROWID",
             "PRAGMA user_version = 5",
         }},
        {6,
         {
             // The offset to dB SPL in force while the lesson was recorded;
             // NULL: not calibrated, as every lesson kept before was taken to be,
             // since a calibration made later says nothing about it.
             "ALTER TABLE lessons ADD COLUMN spl_offset_db REAL",
             "PRAGMA user_version = 6",
         }},
        {7,
         {
             // A lesson of the timetable carries its period's name.
             "ALTER TABLE lessons ADD COLUMN name TEXT NOT NULL DEFAULT ''",
             "PRAGMA user_version = 7",
         }},
    };
    return all;
}

}  // namespace hushnow::HistorySchema
