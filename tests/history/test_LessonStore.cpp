/*
 * Tests the lesson history store against a temporary home folder: batched writes read back whole,
 * removal and retention, files from older schema steps brought up to date, damaged files kept
 * aside, reasons reported when nothing can be kept, and journal and checkpoint behaviour. Each
 * fixture test opens the store at its default path inside that home. The helpers build a sample
 * lesson, or write an old-schema file through a separately named Qt SQL connection that is closed
 * and removed before the store opens the file. The killed-writer test runs this same executable,
 * filtered to the child test, which writes until killed and prints how far it got.
 */
#include "app/history/HistorySchema.h"
#include "app/history/LessonStore.h"
#include "app/history/LessonTally.h"
#include "app/platform/AppPaths.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/support/TestApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdio>

namespace hushnow {
namespace {

// One fixed UTC start time, so lesson times, ids and retention ages in every test are measured
// from the same instant whatever the local zone.
const QDateTime monday = QDateTime(QDate(2026, 12, 14), QTime(8, 15), Qt::UTC);

class LessonStoreTest : public TemporaryXdgHome {
protected:
    // The application object is ensured before the base fixture runs, and the path is resolved
    // only after the temporary home is set up.
    void SetUp() override {
        test::TestApplication::ensure();
        TemporaryXdgHome::SetUp();
        path = LessonStore::defaultPath();
    }

    // Reads the whole application log, splits it into lines and keeps those containing the text,
    // so a test can count how often a message was logged.
    QStringList logLines(const QString& containing) const {
        return QString::fromUtf8(readFile(AppPaths::logFile())).split(QLatin1Char('\n')).filter(containing);
    }

    // Only the start time varies; the fractional values check that non-integer seconds and
    // decibels survive a round trip.
    static Lesson lessonAt(const QDateTime& startedAt) {
        Lesson lesson;
        lesson.startedAt = startedAt;
        lesson.durationSeconds = 2700;
        lesson.loudSeconds = 300.5;
        lesson.signCount = 2;
        lesson.signSeconds = 44;
        lesson.loudestDb = -8.25;
        lesson.averageDb = -31.5;
        lesson.thresholdDb = -28;
        lesson.detector = DetectorMode::peak;
        return lesson;
    }

    // A database as the first schema version left it, with one lesson.
    void writeFirstVersionFile() { writeOldFile(1); }

    // A database as schema `version` left it, with lesson 7 and its rows.
    void writeOldFile(int version, const std::vector<const char*>& more = {}) {
        // The store has not run yet, so the data folder may not exist.
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // The connection gets its own name so it cannot clash with the store's connection. The
            // handle lives in an inner block so it is gone before removeDatabase drops the
            // connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            // Replays the schema steps in order and stops at the first one past `version`; for
            // example, version 2 runs the statements of steps 1 and 2 only.
            for (const HistorySchema::Step& step : HistorySchema::steps()) {
                if (step.version > version) break;
                for (const char* statement : step.statements)
                    ASSERT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(statement))) << statement;
            }
            QSqlQuery lesson(db);
            // The explicit id 7 lets tests look the lesson up and check which id the store hands
            // out next.
            lesson.prepare(
                "INSERT INTO lessons (id, started_at, duration_s, loud_s, sign_count, sign_s, loudest_db, average_db,"
                " threshold_db, detector) VALUES (7, ?, 60, 12, 1, 9, -12, -40, -30, 'rms')");
            lesson.addBindValue(monday.toMSecsSinceEpoch());
            ASSERT_TRUE(lesson.exec());
            // Rows are inserted positionally, in the column order the replayed steps created.
            ASSERT_TRUE(QSqlQuery(db).exec("INSERT INTO seconds VALUES (7, 0, -20, -25), (7, 1, -12, -14)"));
            ASSERT_TRUE(QSqlQuery(db).exec("INSERT INTO signs VALUES (7, 0, 1.5, 10.5)"));
            // Extra statements run last, on the finished old file, for example to add rows that
            // belong to no lesson.
            for (const char* statement : more) ASSERT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(statement)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    }

    QString path;
};

TEST_F(LessonStoreTest, LessonComesBackAsItWasWritten) {
    LessonStore store;
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.schemaVersion(), HistorySchema::currentVersion);
    // `.value()` turns a refused lesson into a test failure, not a silently unused id.
    const std::int64_t id = store.beginLesson(lessonAt(monday)).value();

    // Two batches, the second sign still up after the first and extended by the second.
    LessonBatch first{lessonAt(monday),
                      {{0, -40.5f, -44.25f}, {1, -9.5f, -12.125f}},
                      {{0, 1.5, 4}, {1, 6, 7}},
                      {{0, -28, DetectorMode::peak}}};
    // The second batch repeats sign 1 with a later end (8.5 instead of 7), which must replace the
    // open interval rather than add a second one.
    LessonBatch second{lessonAt(monday), {{2, -50, -51}}, {{1, 6, 8.5}}, {{2.5, -25, DetectorMode::rms}}};
    second.lesson.durationSeconds = 3;
    second.lesson.splOffsetDb = 101.5;  // calibrated while it was recorded
    ASSERT_TRUE(store.write(id, first));
    ASSERT_TRUE(store.write(id, second));

    const LessonDetail detail = store.detail(id).value();
    // The lesson's totals are not summed across batches; the stored lesson is the one from the
    // latest batch, plus its id.
    Lesson expected = second.lesson;
    expected.id = id;
    EXPECT_EQ(detail.lesson, expected);
    // Seconds and changes, by contrast, accumulate across batches in order.
    EXPECT_EQ(detail.seconds, (std::vector<LessonSecond>{{0, -40.5f, -44.25f}, {1, -9.5f, -12.125f}, {2, -50, -51}}));
    EXPECT_EQ(detail.signs, (std::vector<SignInterval>{{0, 1.5, 4}, {1, 6, 8.5}}));
    EXPECT_EQ(detail.changes,
              (std::vector<SettingChange>{{0, -28, DetectorMode::peak}, {2.5, -25, DetectorMode::rms}}));
    EXPECT_EQ(store.lessons(), std::vector<Lesson>{expected});
    EXPECT_TRUE(QFileInfo::exists(path + "-wal")) << "the journal is a write-ahead log";

    // After removal neither the detail nor the list shows the lesson.
    EXPECT_TRUE(store.removeLesson(id));
    EXPECT_FALSE(store.detail(id));
    EXPECT_TRUE(store.lessons().empty());
}

// However a lesson goes, a write still on its way for it is refused, and the
// next lesson neither takes its id nor shows its rows.
struct Removal {
    // Used as the suffix of the generated test name.
    const char* name;
    // Removes the lesson `id` from the store, by whatever route the case names.
    std::function<void(LessonStore& store, std::int64_t id)> remove;
};

// Runs the removal test once for each way of removing a lesson.
class LessonStoreRemovalTest : public LessonStoreTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(LessonStoreRemovalTest, ARemovedLessonsIdAndRowsAreNeverAnothersLesson) {
    LessonStore store;
    // Retention is off, so lessons go only when a case removes them.
    store.setRetentionDays(std::nullopt);
    // A lesson a day earlier, so the Retention case has more than one lesson past its limit.
    const std::int64_t older = store.beginLesson(lessonAt(monday.addDays(-1))).value();
    ASSERT_TRUE(store.write(older, LessonBatch{lessonAt(monday.addDays(-1)), {{0, -30, -31}}, {}, {}}));
    const std::int64_t gone = store.beginLesson(lessonAt(monday)).value();
    const LessonBatch batch{
        lessonAt(monday), {{0, -10, -11}, {1, -12, -13}}, {{0, 0.5, 1.5}}, {{0, -28, DetectorMode::peak}}};
    ASSERT_TRUE(store.write(gone, batch));

    // In the One case only `gone` is removed; in All and Retention `older` goes too.
    GetParam().remove(store, gone);
    EXPECT_FALSE(store.hasLesson(gone));
    // The recorder's next write for it, as when it was the live lesson.
    EXPECT_FALSE(store.write(gone, batch));

    // Even when every lesson was removed, the next id must be higher than the removed one.
    const std::int64_t next = store.beginLesson(lessonAt(monday.addSecs(3600))).value();
    EXPECT_GT(next, gone);
    const LessonDetail detail = store.detail(next).value();
    // The new lesson must not see any of the removed lesson's seconds, signs or changes.
    EXPECT_TRUE(detail.seconds.empty());
    EXPECT_TRUE(detail.signs.empty());
    EXPECT_TRUE(detail.changes.empty());
}

// The name generator uses each case's name, so results read as …/One, …/All and …/Retention.
INSTANTIATE_TEST_SUITE_P(Ways, LessonStoreRemovalTest,
                         ::testing::Values(Removal{"One",
                                                   [](LessonStore& store, std::int64_t id) { store.removeLesson(id); }},
                                           Removal{"All", [](LessonStore& store, std::int64_t) { store.removeAll(); }},
                                           Removal{"Retention",
                                                   [](LessonStore& store, std::int64_t) {
                                                       // A one-day limit, checked one day and one second
                                                       // after `gone` started, puts `gone` just past it and
                                                       // `older` a day further.
                                                       store.setRetentionDays(1);
                                                       store.applyRetention(monday.addDays(1).addSecs(1));
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file from before lessons owned their rows: rows of a deleted lesson are
// removed on opening, ids already used stay used, and rows can no longer
// outlive their lesson.
TEST_F(LessonStoreTest, OpeningRemovesRowsWhoseLessonIsGone) {
    // A version 2 file: lesson 7 with its rows, rows for lesson 8, which has no lessons row, and
    // one setting change for lesson 7.
    writeOldFile(2,
                 {"INSERT INTO seconds VALUES (8, 0, -5, -6), (8, 1, -5, -6)", "INSERT INTO signs VALUES (8, 0, 0, 1)",
                  "INSERT INTO changes VALUES (8, 0, -28, 'rms')", "INSERT INTO changes VALUES (7, 0, -30, 'rms')"});
    LessonStore store;
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.schemaVersion(), HistorySchema::currentVersion);
    // Lesson 7 keeps exactly what was written for it: two seconds, one sign and one change.
    const LessonDetail kept = store.detail(7).value();
    EXPECT_EQ(kept.seconds.size(), 2u);
    EXPECT_EQ(kept.signs.size(), 1u);
    EXPECT_EQ(kept.changes.size(), 1u);

    const std::int64_t next = store.beginLesson(lessonAt(monday)).value();
    // Id 8 is handed out again, so the orphan rows under 8 must already be gone.
    EXPECT_EQ(next, 8) << "the first id after the highest kept";
    EXPECT_TRUE(store.detail(next)->seconds.empty());
    EXPECT_TRUE(store.detail(next)->signs.empty());
    EXPECT_TRUE(store.detail(next)->changes.empty());

    // After lesson 7 is removed, its rows must go with it.
    EXPECT_TRUE(store.removeLesson(7));
    // A second connection reads the file directly while the store is still open.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
    {
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery rows(db);
        // All seconds and signs in the file belonged to lesson 7, so the expected total is zero.
        ASSERT_TRUE(
            rows.exec("SELECT (SELECT count(*) FROM seconds) + (SELECT count(*) FROM signs)"
                      " + (SELECT count(*) FROM changes WHERE lesson_id = 7)"));
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toInt(), 0);
    }
    // The handle is emptied before removeDatabase so no handle still refers to the connection.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

// On a network home folder the history uses a rollback journal; forced here,
// over a file that had the write-ahead log before.
TEST_F(LessonStoreTest, OnANetworkFilesystemTheRollbackJournalIsUsed) {
    {
        // A store with the default journal writes one lesson and is closed at the end of the
        // block, leaving a file that used the write-ahead log.
        LessonStore local(path);
        EXPECT_EQ(local.journal(), LessonStore::Journal::writeAheadLog);
        const std::int64_t id = local.beginLesson(lessonAt(monday)).value();
        ASSERT_TRUE(local.write(id, LessonBatch{lessonAt(monday), {{0, -30, -31}}, {}, {}}));
    }
    // The same file reopened with the rollback journal forced.
    LessonStore store(path, LessonStore::Journal::rollback);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.journal(), LessonStore::Journal::rollback);
    const std::int64_t id = store.beginLesson(lessonAt(monday.addDays(1))).value();
    // One write more than the checkpoint interval, which in write-ahead mode would have started a
    // checkpoint.
    for (int s = 1; s <= LessonStore::checkpointEveryWrites + 1; ++s)
        ASSERT_TRUE(store.write(id, LessonBatch{lessonAt(monday.addDays(1)), {{s, -20, -21}}, {}, {}}));
    // No log file is left and no checkpoint runs in rollback mode.
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_EQ(store.checkpointsCompleted(), 0);
    EXPECT_EQ(store.lessons().size(), 2u);
    // Each batch added one second, so the count equals the number of writes.
    EXPECT_EQ(store.detail(id)->seconds.size(), std::size_t(LessonStore::checkpointEveryWrites + 1));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
    {
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery mode(db);
        // SQLite reports its default rollback journal mode as "delete".
        ASSERT_TRUE(mode.exec("PRAGMA journal_mode"));
        ASSERT_TRUE(mode.next());
        EXPECT_EQ(mode.value(0).toString(), "delete");
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

// The live lesson's chart reads only what each write added; it must end up
// with what reading the lesson afresh gives, an open sign and all.
TEST_F(LessonStoreTest, ExtendingADetailGivesWhatReadingItAfreshGives) {
    LessonStore store;
    // The tally collects ticks and hands out batches; its lesson is what beginLesson stores.
    LessonTally tally(monday, 0, -28, DetectorMode::rms);
    const std::int64_t id = store.beginLesson(tally.lesson()).value();
    LessonDetail shown = store.detail(id).value();
    // 1800 ticks at 30 per second, with a ten-second pause partway through.
    for (int k = 1; k <= 30 * 60; ++k) {
        // Loud for 130 of every 400 ticks.
        const bool loud = k % 400 < 130;
        const double t = k / 30.0 + (k > 700 ? 10 : 0);  // ten seconds not listening after tick 700
        // The threshold rises from tick 900 and the last field has a value from tick 1000, so
        // settings change mid-lesson; the sign flag holds for ticks 21 to 169 of each 400.
        tally.tick({t, loud ? -12.0 : -50.0, loud ? -10.0 : -47.0, loud, k % 400 > 20 && k % 400 < 170,
                    k < 900 ? -28.0 : -25.0, DetectorMode::rms, k < 1000 ? std::nullopt : std::optional<double>(95)});
        // Pausing and resuming at tick 700 makes the one gap checked at the end.
        if (k == 700) {
            tally.pause(t);
            tally.resume(t + 10);
        }
        // Every 150 ticks, five seconds of lesson, a batch is written and the shown detail
        // extended, then compared with a fresh read.
        if (k % 150 != 0) continue;
        ASSERT_TRUE(store.write(id, tally.takeBatch()));
        ASSERT_TRUE(store.extendDetail(shown));
        ASSERT_EQ(shown.seconds, store.detail(id)->seconds) << k;
        ASSERT_EQ(shown.signs, store.detail(id)->signs) << k;
    }
    const LessonDetail fresh = store.detail(id).value();
    EXPECT_EQ(shown.lesson, fresh.lesson);
    EXPECT_EQ(shown.changes, fresh.changes);
    EXPECT_EQ(shown.gaps, fresh.gaps);
    EXPECT_EQ(fresh.gaps.size(), 1u);
    // The sign flag rises in each 400-tick cycle, so the lesson ends with several intervals, the
    // last possibly still open.
    EXPECT_GE(fresh.signs.size(), 4u);

    store.removeLesson(id);
    // Extending fails once the lesson it belongs to is gone.
    EXPECT_FALSE(store.extendDetail(shown));
}

// The child of the test below: writes a lesson as the program does, one
// batch per five seconds of lesson, and says after each how far it got.
TEST(LessonStoreChild, WritesUntilKilled) {
    const QString path = qEnvironmentVariable("HUSHNOW_HISTORY_CHILD_DATABASE");
    // Without the variable the parent sets, this test is skipped in normal runs.
    if (path.isEmpty()) GTEST_SKIP() << "only run by KilledWriterKeepsAllButItsLastSeconds";
    test::TestApplication::ensure();
    LessonStore store(path);
    LessonTally tally(monday, 0, -28, DetectorMode::rms);
    const std::int64_t id = store.beginLesson(tally.lesson()).value();
    // Runs until the parent kills it or a write fails.
    for (int k = 1;; ++k) {
        tally.tick({k / 30.0, k % 90 < 45 ? -20.0 : -50.0, k % 90 < 45 ? -18.0 : -49.0, k % 90 < 45, false, -28,
                    DetectorMode::rms});
        // A batch every 150 ticks, five whole seconds at 30 ticks per second.
        if (k % 150 == 0) {
            if (!store.write(id, tally.takeBatch())) return;
            // Reports whole seconds written, always a multiple of five.
            std::printf("written %d\n", k / 30);
            // Standard output goes to a pipe, so it is flushed for the parent to read each line at
            // once.
            std::fflush(stdout);
            QThread::msleep(2);
        }
    }
}

// The log is copied back on the checkpointer's thread every so many writes;
// without it the log would only grow through a lesson.
TEST_F(LessonStoreTest, TheLogIsCheckpointedOffTheMainThread) {
    // The size of the write-ahead log; QFileInfo gives 0 when the file does not exist.
    const auto walBytes = [&] { return QFileInfo(path + QStringLiteral("-wal")).size(); };
    qint64 grownTo = 0;
    {
        LessonStore store(path);
        LessonTally tally(monday, 0, -28, DetectorMode::rms);
        const std::int64_t id = store.beginLesson(tally.lesson()).value();
        int k = 0;
        // Each batch is 150 ticks, five seconds of lesson.
        const auto writeBatches = [&](int batches) {
            for (int b = 0; b < batches; ++b) {
                for (int t = 0; t < 150; ++t, ++k)
                    tally.tick({k / 30.0, k % 90 < 45 ? -20.0 : -50.0, k % 90 < 45 ? -18.0 : -49.0, k % 90 < 45, false,
                                -28, DetectorMode::rms});
                ASSERT_TRUE(store.write(id, tally.takeBatch()));
            }
        };
        // Exactly one interval of writes, then up to 30 seconds for the checkpointer to report a
        // finished checkpoint.
        writeBatches(LessonStore::checkpointEveryWrites);
        ASSERT_TRUE(test::TestApplication::waitFor([&] { return store.checkpointsCompleted() >= 1; },
                                                   std::chrono::seconds(30)));
        grownTo = walBytes();
        // After a checkpoint the writer starts the log again from its
        // beginning, so it stays the size it had reached.
        writeBatches(LessonStore::checkpointEveryWrites - 1);
        EXPECT_EQ(walBytes(), grownTo);
    }
    LessonStore reopened(path);
    ASSERT_EQ(reopened.lessons().size(), 1u);
    // Ticks start at 0, so after B batches the last tick is at 5B − 1/30 s and second 5B − 1 is
    // still open. With an interval of 4, seven batches give 35 seconds and 34 stored.
    EXPECT_EQ(reopened.detail(reopened.lessons().front().id)->seconds.size(),
              std::size_t(2 * LessonStore::checkpointEveryWrites - 1) * 5 - 1);  // the last second is still open
}

TEST_F(LessonStoreTest, KilledWriterKeepsAllButItsLastSeconds) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HUSHNOW_HISTORY_CHILD_DATABASE"), path);
    child.setProcessEnvironment(environment);
    // Reruns this test executable with only the child test selected and the database path in its
    // environment.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LessonStoreChild.*")});
    ASSERT_TRUE(child.waitForStarted(30000));
    int written = 0;
    // Reads progress until the child reports 600 seconds or stops running.
    while (written < 600 && child.state() == QProcess::Running) {
        // Waits up to a minute for more output; with none, the loop ends and the assertion below
        // fails with the child's error output.
        if (!child.canReadLine() && !child.waitForReadyRead(60000)) break;
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            // Keeps the latest count after "written ".
            if (line.startsWith("written ")) written = line.mid(8).toInt();
        }
    }
    ASSERT_GE(written, 600) << child.readAllStandardError().toStdString();
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished(30000));
    // A kill must show as a crash, so the child did not end its own writes.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    LessonStore store(path);
    ASSERT_TRUE(store.isOpen());
    // A file left by a killed writer must open normally, not be kept aside as damaged.
    EXPECT_FALSE(QFileInfo::exists(path + ".unreadable"));
    const std::vector<Lesson> lessons = store.lessons();
    ASSERT_EQ(lessons.size(), 1u);
    const LessonDetail detail = store.detail(lessons.front().id).value();
    // Everything it said it had written is there, whole, and nothing half-written.
    ASSERT_GE(detail.seconds.size(), static_cast<std::size_t>(written));
    // Only whole batches are stored: seconds come in fives, numbered from 0 without gaps.
    EXPECT_EQ(static_cast<int>(detail.seconds.size()) % 5, 0);
    for (std::size_t i = 0; i < detail.seconds.size(); ++i) ASSERT_EQ(detail.seconds[i].second, static_cast<int>(i));
    EXPECT_NEAR(detail.lesson.durationSeconds, static_cast<double>(detail.seconds.size()), 1e-6);
    // Loud for 45 of every 90 ticks, counted up to where it was killed.
    int loudTicks = 0;
    // The child's tick k is loud when k % 90 < 45, counting from 1; for 5 seconds, 150 ticks, that
    // is 44 + 45 = 89 ticks, or 89/30 s.
    for (int k = 1; k <= static_cast<int>(detail.seconds.size()) * 30; ++k) loudTicks += k % 90 < 45;
    EXPECT_NEAR(detail.lesson.loudSeconds, loudTicks / 30.0, 1e-6);
    // The recovered lesson still accepts writes.
    EXPECT_TRUE(store.write(detail.lesson.id, LessonBatch{detail.lesson, {}, {}, {}}));
}

// What is in the file, and whether the store must find out at once or later.
struct DamagedFile {
    // Used as the suffix of the generated test name.
    const char* name;
    // Damages the file at the given path before the store opens it.
    std::function<void(const QString& path)> damage;
};

class LessonStoreDamageTest : public LessonStoreTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(LessonStoreDamageTest, FileIsKeptAsideAndANewHistoryBegins) {
    // The bytes before opening are compared with the copy kept aside.
    GetParam().damage(path);
    const QByteArray before = readFile(path);

    LessonStore store;
    store.lessons();  // a damaged page is found when read
    ASSERT_TRUE(store.isOpen());
    // The copy kept aside holds the damaged bytes unchanged.
    EXPECT_EQ(readFile(path + ".unreadable"), before);
    // Exactly one log line reports the kept file; the whole log is printed when this fails.
    EXPECT_EQ(logLines(QStringLiteral("kept the unreadable")).size(), 1) << readFile(AppPaths::logFile()).toStdString();
    EXPECT_TRUE(store.lessons().empty());
    // A new, empty history accepts lessons at once.
    const std::int64_t id = store.beginLesson(lessonAt(monday)).value();
    EXPECT_TRUE(store.write(id, LessonBatch{lessonAt(monday), {{0, -30, -30}}, {}, {}}));
    EXPECT_EQ(store.lessons().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, LessonStoreDamageTest,
                         ::testing::Values(DamagedFile{"NotADatabase",
                                                       [](const QString& path) {
                                                           // Plain text, repeated to a few kilobytes, that is
                                                           // not a database file.
                                                           TemporaryXdgHome::writeFile(
                                                               path,
                                                               QByteArray("settings, not lessons\n").repeated(300));
                                                       }},
                                           DamagedFile{"TornPages",
                                                       [](const QString& path) {
                                                           {
                                                               // Forty lessons of 200 seconds each, enough that the
                                                               // file spans many pages.
                                                               LessonStore store(path);
                                                               for (int i = 0; i < 40; ++i) {
                                                                   const std::int64_t id =
                                                                       store.beginLesson(Lesson{}).value();
                                                                   LessonBatch batch;
                                                                   for (int s = 0; s < 200; ++s)
                                                                       batch.seconds.push_back({s, -30, -31});
                                                                   store.write(id, batch);
                                                               }
                                                           }
                                                           // Pages past the header overwritten with noise.
                                                           QFile file(path);
                                                           ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                                           // Everything from 4096 bytes on is overwritten, 64
                                                           // KiB of one repeated byte, while the start of the
                                                           // file is left intact.
                                                           file.seek(4096);
                                                           file.write(QByteArray(64 * 1024, '\x5a'));
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged file found after one was already kept aside goes beside it,
// never over it, and the store says where.
TEST_F(LessonStoreTest, AFileKeptAsideIsNeverOverwritten) {
    const QByteArray first = QByteArray("first damaged file\n").repeated(300);
    const QByteArray second = QByteArray("second damaged file\n").repeated(300);
    writeFile(path, first);
    {
        LessonStore store;
        ASSERT_TRUE(store.isOpen());
        // The first damaged file is kept under the plain ".unreadable" name, and the problem says
        // where.
        EXPECT_EQ(store.problem(), (LessonStore::Problem{LessonStore::Problem::keptAside, path + ".unreadable"}));
    }
    writeFile(path, second);
    // An empty log file beside the second damaged file must be moved with it.
    writeFile(path + "-wal", "");
    LessonStore store;
    ASSERT_TRUE(store.isOpen());
    // The second damaged file takes the next free name, leaving the first where it was.
    EXPECT_EQ(store.problem(), (LessonStore::Problem{LessonStore::Problem::keptAside, path + ".unreadable-2"}));
    EXPECT_EQ(readFile(path + ".unreadable"), first);
    EXPECT_EQ(readFile(path + ".unreadable-2"), second);
    EXPECT_TRUE(QFileInfo::exists(path + ".unreadable-2-wal"));
}

// Where lessons cannot be kept, the store says why; the tab shows it.
struct Unkeepable {
    // Used as the suffix of the generated test name.
    const char* name;
    // Sets up the file or folder before the store opens; gets the fixture for cases that need its
    // helpers.
    std::function<void(LessonStoreTest& test, const QString& path)> prepare;
    // The kind of problem the store must then report.
    LessonStore::Problem::Kind kind;
};

class LessonStoreProblemTest : public LessonStoreTest, public ::testing::WithParamInterface<Unkeepable> {
public:
    // A first-version file marked with a schema version above any this store knows.
    void makeNewer() {
        writeFirstVersionFile();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // user_version is the SQLite header field this test sets to mark the version.
        ASSERT_TRUE(QSqlQuery(db).exec("PRAGMA user_version = 99"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    }
};

TEST_P(LessonStoreProblemTest, SaysWhyNothingIsKept) {
    GetParam().prepare(*this, path);
    LessonStore store;
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.problem().kind, GetParam().kind);
    // The problem names the database path, not the kept-aside or folder path.
    EXPECT_EQ(store.problem().path, path);
    EXPECT_FALSE(store.beginLesson(lessonAt(monday)));
}

INSTANTIATE_TEST_SUITE_P(Files, LessonStoreProblemTest,
                         ::testing::Values(Unkeepable{"NewerFile",
                                                      [](LessonStoreTest& test, const QString&) {
                                                          // The callback gets the base fixture, but the
                                                          // running fixture is a LessonStoreProblemTest, so
                                                          // the cast reaches makeNewer.
                                                          static_cast<LessonStoreProblemTest&>(test).makeNewer();
                                                      },
                                                      LessonStore::Problem::newerFile},
                                           // The data folder cannot be made: a file is in its place.
                                           Unkeepable{"NoFolder",
                                                      [](LessonStoreTest&, const QString& path) {
                                                          // The data folder is replaced by a plain file, so
                                                          // the folder cannot be created.
                                                          const QString folder = QFileInfo(path).absolutePath();
                                                          QDir(folder).removeRecursively();
                                                          TemporaryXdgHome::writeFile(folder, "not a folder");
                                                      },
                                                      LessonStore::Problem::cannotOpen}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LessonStoreTest, FirstVersionFileIsBroughtUpToDate) {
    writeFirstVersionFile();
    LessonStore store;
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.schemaVersion(), HistorySchema::currentVersion);
    EXPECT_FALSE(QFileInfo::exists(path + ".unreadable"));

    const LessonDetail detail = store.detail(7).value();
    EXPECT_EQ(detail.lesson.startedAt, monday);
    EXPECT_EQ(detail.lesson.loudSeconds, 12);
    EXPECT_EQ(detail.seconds, (std::vector<LessonSecond>{{0, -20, -25}, {1, -12, -14}}));
    EXPECT_EQ(detail.signs, (std::vector<SignInterval>{{0, 1.5, 10.5}}));
    // The old lesson had its start's settings throughout.
    EXPECT_EQ(detail.changes, (std::vector<SettingChange>{{0, -30, DetectorMode::rms}}));
    // Upgrading also sets the default retention.
    EXPECT_EQ(store.retentionDays(), LessonStore::defaultRetentionDays);
    // The upgraded lesson still takes writes, and its new change is added after the one the
    // upgrade made.
    EXPECT_TRUE(store.write(7, LessonBatch{detail.lesson, {{2, -1, -2}}, {}, {{1.5, -20, DetectorMode::peak}}}));
    EXPECT_EQ(store.detail(7)->changes.size(), 2u);
}

// Lessons kept before the calibration was kept with them cannot say they
// were calibrated: they stay in dBFS, and a later write can still say so.
TEST_F(LessonStoreTest, LessonsOfAnOlderFileWereNotCalibrated) {
    // A version 5 file, before the calibration offset was kept.
    writeOldFile(5);
    LessonStore store;
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.schemaVersion(), HistorySchema::currentVersion);
    const Lesson old = store.detail(7).value().lesson;
    EXPECT_EQ(old.splOffsetDb, std::nullopt);
    // Levels stay as written, in dBFS.
    EXPECT_EQ(old.loudestDb, -12);

    Lesson calibrated = old;
    calibrated.splOffsetDb = 96.5;
    // A later write can record the offset for an upgraded lesson.
    ASSERT_TRUE(store.write(7, LessonBatch{calibrated, {}, {}, {}}));
    EXPECT_EQ(store.lessons().front().splOffsetDb, 96.5);
}

TEST_F(LessonStoreTest, FileOfANewerVersionIsLeftAlone) {
    writeFirstVersionFile();
    {
        // A first-version file marked with a version above the current one, as makeNewer does.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec("PRAGMA user_version = 99"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    const QByteArray before = readFile(path);

    LessonStore store;
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.beginLesson(lessonAt(monday)));
    EXPECT_TRUE(store.lessons().empty());
    // The store neither changes the newer file nor keeps it aside.
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + ".unreadable"));
}

TEST_F(LessonStoreTest, RetentionRemovesLessonsOlderThanItKeeps) {
    LessonStore store;
    const QDateTime now = monday;
    std::vector<std::int64_t> ids;
    // Lessons 400, 100, 89 and 1 days before `now`, each with one second and one sign.
    for (int daysAgo : {400, 100, 89, 1}) {
        const std::int64_t id = store.beginLesson(lessonAt(now.addDays(-daysAgo))).value();
        store.write(id, LessonBatch{lessonAt(now.addDays(-daysAgo)), {{0, -30, -30}}, {{0, 1, 2}}, {}});
        ids.push_back(id);
    }

    EXPECT_EQ(store.retentionDays(), 90);
    // With 90 days, only the 400- and 100-day lessons go.
    EXPECT_EQ(store.applyRetention(now), 2);
    EXPECT_FALSE(store.detail(ids[1]));
    ASSERT_TRUE(store.detail(ids[2]));
    // The 89-day lesson keeps its rows.
    EXPECT_EQ(store.detail(ids[2])->seconds.size(), 1u);

    store.setRetentionDays(std::nullopt);
    EXPECT_EQ(store.retentionDays(), std::nullopt);
    // With retention off, nothing goes, even ten years later.
    EXPECT_EQ(store.applyRetention(now.addYears(10)), 0);
    EXPECT_EQ(store.lessons().size(), 2u);

    store.setRetentionDays(30);
    // With 30 days, the 89-day lesson goes and only the 1-day one stays.
    EXPECT_EQ(store.applyRetention(now), 1);
    ASSERT_EQ(store.lessons().size(), 1u);
    EXPECT_EQ(store.lessons().front().id, ids[3]);

    // The choice is kept with the history.
    LessonStore reopened;
    // The retention setting is read back from the file by a new store.
    EXPECT_EQ(reopened.retentionDays(), 30);
}

}  // namespace
}  // namespace hushnow
