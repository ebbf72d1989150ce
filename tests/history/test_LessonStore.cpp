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

const QDateTime monday = QDateTime(QDate(2026, 12, 14), QTime(8, 15), Qt::UTC);

class LessonStoreTest : public TemporaryXdgHome {
protected:
    void SetUp() override {
        test::TestApplication::ensure();
        TemporaryXdgHome::SetUp();
        path = LessonStore::defaultPath();
    }

    QStringList logLines(const QString& containing) const {
        return QString::fromUtf8(readFile(AppPaths::logFile())).split(QLatin1Char('\n')).filter(containing);
    }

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
    void writeFirstVersionFile() {
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            for (const char* statement : HistorySchema::steps().front().statements)
                ASSERT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(statement)));
            QSqlQuery lesson(db);
            lesson.prepare(
                "INSERT INTO lessons (id, started_at, duration_s, loud_s, sign_count, sign_s, loudest_db, average_db,"
                " threshold_db, detector) VALUES (7, ?, 60, 12, 1, 9, -12, -40, -30, 'rms')");
            lesson.addBindValue(monday.toMSecsSinceEpoch());
            ASSERT_TRUE(lesson.exec());
            ASSERT_TRUE(QSqlQuery(db).exec("INSERT INTO seconds VALUES (7, 0, -20, -25), (7, 1, -12, -14)"));
            ASSERT_TRUE(QSqlQuery(db).exec("INSERT INTO signs VALUES (7, 0, 1.5, 10.5)"));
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
    const std::int64_t id = store.beginLesson(lessonAt(monday)).value();

    // Two batches, the second sign still up after the first and extended by the second.
    LessonBatch first{lessonAt(monday),
                      {{0, -40.5f, -44.25f}, {1, -9.5f, -12.125f}},
                      {{0, 1.5, 4}, {1, 6, 7}},
                      {{0, -28, DetectorMode::peak}}};
    LessonBatch second{lessonAt(monday), {{2, -50, -51}}, {{1, 6, 8.5}}, {{2.5, -25, DetectorMode::rms}}};
    second.lesson.durationSeconds = 3;
    ASSERT_TRUE(store.write(id, first));
    ASSERT_TRUE(store.write(id, second));

    const LessonDetail detail = store.detail(id).value();
    Lesson expected = second.lesson;
    expected.id = id;
    EXPECT_EQ(detail.lesson, expected);
    EXPECT_EQ(detail.seconds, (std::vector<LessonSecond>{{0, -40.5f, -44.25f}, {1, -9.5f, -12.125f}, {2, -50, -51}}));
    EXPECT_EQ(detail.signs, (std::vector<SignInterval>{{0, 1.5, 4}, {1, 6, 8.5}}));
    EXPECT_EQ(detail.changes,
              (std::vector<SettingChange>{{0, -28, DetectorMode::peak}, {2.5, -25, DetectorMode::rms}}));
    EXPECT_EQ(store.lessons(), std::vector<Lesson>{expected});
    EXPECT_TRUE(QFileInfo::exists(path + "-wal")) << "the journal is a write-ahead log";

    EXPECT_TRUE(store.removeLesson(id));
    EXPECT_FALSE(store.detail(id));
    EXPECT_TRUE(store.lessons().empty());
}

// The child of the test below: writes a lesson as the program does, one
// batch per five seconds of lesson, and says after each how far it got.
TEST(LessonStoreChild, WritesUntilKilled) {
    const QString path = qEnvironmentVariable("HUSHNOW_HISTORY_CHILD_DATABASE");
    if (path.isEmpty()) GTEST_SKIP() << "only run by KilledWriterKeepsAllButItsLastSeconds";
    test::TestApplication::ensure();
    LessonStore store(path);
    LessonTally tally(monday, 0, -28, DetectorMode::rms);
    const std::int64_t id = store.beginLesson(tally.lesson()).value();
    for (int k = 1;; ++k) {
        tally.tick({k / 30.0, k % 90 < 45 ? -20.0 : -50.0, k % 90 < 45, false, -28, DetectorMode::rms});
        if (k % 150 == 0) {
            if (!store.write(id, tally.takeBatch())) return;
            std::printf("written %d\n", k / 30);
            std::fflush(stdout);
            QThread::msleep(2);
        }
    }
}

// The log is copied back on the checkpointer's thread every so many writes;
// without it the log would only grow through a lesson.
TEST_F(LessonStoreTest, TheLogIsCheckpointedOffTheMainThread) {
    const auto walBytes = [&] { return QFileInfo(path + QStringLiteral("-wal")).size(); };
    qint64 grownTo = 0;
    {
        LessonStore store(path);
        LessonTally tally(monday, 0, -28, DetectorMode::rms);
        const std::int64_t id = store.beginLesson(tally.lesson()).value();
        int k = 0;
        const auto writeBatches = [&](int batches) {
            for (int b = 0; b < batches; ++b) {
                for (int t = 0; t < 150; ++t, ++k)
                    tally.tick({k / 30.0, k % 90 < 45 ? -20.0 : -50.0, k % 90 < 45, false, -28, DetectorMode::rms});
                ASSERT_TRUE(store.write(id, tally.takeBatch()));
            }
        };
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
    EXPECT_EQ(reopened.detail(reopened.lessons().front().id)->seconds.size(),
              std::size_t(2 * LessonStore::checkpointEveryWrites - 1) * 5 - 1);  // the last second is still open
}

TEST_F(LessonStoreTest, KilledWriterKeepsAllButItsLastSeconds) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HUSHNOW_HISTORY_CHILD_DATABASE"), path);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LessonStoreChild.*")});
    ASSERT_TRUE(child.waitForStarted(30000));
    int written = 0;
    while (written < 600 && child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000)) break;
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("written ")) written = line.mid(8).toInt();
        }
    }
    ASSERT_GE(written, 600) << child.readAllStandardError().toStdString();
    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    LessonStore store(path);
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(QFileInfo::exists(path + ".unreadable"));
    const std::vector<Lesson> lessons = store.lessons();
    ASSERT_EQ(lessons.size(), 1u);
    const LessonDetail detail = store.detail(lessons.front().id).value();
    // Everything it said it had written is there, whole, and nothing half-written.
    ASSERT_GE(detail.seconds.size(), static_cast<std::size_t>(written));
    EXPECT_EQ(static_cast<int>(detail.seconds.size()) % 5, 0);
    for (std::size_t i = 0; i < detail.seconds.size(); ++i) ASSERT_EQ(detail.seconds[i].second, static_cast<int>(i));
    EXPECT_NEAR(detail.lesson.durationSeconds, static_cast<double>(detail.seconds.size()), 1e-6);
    // Loud for 45 of every 90 ticks, counted up to where it was killed.
    int loudTicks = 0;
    for (int k = 1; k <= static_cast<int>(detail.seconds.size()) * 30; ++k) loudTicks += k % 90 < 45;
    EXPECT_NEAR(detail.lesson.loudSeconds, loudTicks / 30.0, 1e-6);
    EXPECT_TRUE(store.write(detail.lesson.id, LessonBatch{detail.lesson, {}, {}, {}}));
}

// What is in the file, and whether the store must find out at once or later.
struct DamagedFile {
    const char* name;
    std::function<void(const QString& path)> damage;
};

class LessonStoreDamageTest : public LessonStoreTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(LessonStoreDamageTest, FileIsKeptAsideAndANewHistoryBegins) {
    GetParam().damage(path);
    const QByteArray before = readFile(path);

    LessonStore store;
    store.lessons();  // a damaged page is found when read
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(readFile(path + ".unreadable"), before);
    EXPECT_EQ(logLines(QStringLiteral("kept the unreadable")).size(), 1) << readFile(AppPaths::logFile()).toStdString();
    EXPECT_TRUE(store.lessons().empty());
    const std::int64_t id = store.beginLesson(lessonAt(monday)).value();
    EXPECT_TRUE(store.write(id, LessonBatch{lessonAt(monday), {{0, -30, -30}}, {}, {}}));
    EXPECT_EQ(store.lessons().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, LessonStoreDamageTest,
                         ::testing::Values(DamagedFile{"NotADatabase",
                                                       [](const QString& path) {
                                                           TemporaryXdgHome::writeFile(
                                                               path,
                                                               QByteArray("settings, not lessons\n").repeated(300));
                                                       }},
                                           DamagedFile{"TornPages",
                                                       [](const QString& path) {
                                                           {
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
                                                           file.seek(4096);
                                                           file.write(QByteArray(64 * 1024, '\x5a'));
                                                       }}),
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
    EXPECT_EQ(store.retentionDays(), LessonStore::defaultRetentionDays);
    EXPECT_TRUE(store.write(7, LessonBatch{detail.lesson, {{2, -1, -2}}, {}, {{1.5, -20, DetectorMode::peak}}}));
    EXPECT_EQ(store.detail(7)->changes.size(), 2u);
}

TEST_F(LessonStoreTest, FileOfANewerVersionIsLeftAlone) {
    writeFirstVersionFile();
    {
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
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + ".unreadable"));
}

TEST_F(LessonStoreTest, RetentionRemovesLessonsOlderThanItKeeps) {
    LessonStore store;
    const QDateTime now = monday;
    std::vector<std::int64_t> ids;
    for (int daysAgo : {400, 100, 89, 1}) {
        const std::int64_t id = store.beginLesson(lessonAt(now.addDays(-daysAgo))).value();
        store.write(id, LessonBatch{lessonAt(now.addDays(-daysAgo)), {{0, -30, -30}}, {{0, 1, 2}}, {}});
        ids.push_back(id);
    }

    EXPECT_EQ(store.retentionDays(), 90);
    EXPECT_EQ(store.applyRetention(now), 2);
    EXPECT_FALSE(store.detail(ids[1]));
    ASSERT_TRUE(store.detail(ids[2]));
    EXPECT_EQ(store.detail(ids[2])->seconds.size(), 1u);

    store.setRetentionDays(std::nullopt);
    EXPECT_EQ(store.retentionDays(), std::nullopt);
    EXPECT_EQ(store.applyRetention(now.addYears(10)), 0);
    EXPECT_EQ(store.lessons().size(), 2u);

    store.setRetentionDays(30);
    EXPECT_EQ(store.applyRetention(now), 1);
    ASSERT_EQ(store.lessons().size(), 1u);
    EXPECT_EQ(store.lessons().front().id, ids[3]);

    // The choice is kept with the history.
    LessonStore reopened;
    EXPECT_EQ(reopened.retentionDays(), 30);
}

}  // namespace
}  // namespace hushnow
