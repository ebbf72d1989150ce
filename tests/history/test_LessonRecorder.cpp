#include "app/history/LessonRecorder.h"
#include "app/history/LessonStore.h"
#include "tests/audio/MonitorFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace hushnow::test {
namespace {

constexpr double tickSeconds = 1.0 / 30;

class LessonRecorderTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        useInstantPeakDetector();
        // Holds that fall between ticks, so the tick that fires is beyond doubt.
        settings->setHoldOnMs(790);
        settings->setHoldOffMs(2490);
        store = std::make_unique<LessonStore>(filePath("history.sqlite"));
        recorder = std::make_unique<LessonRecorder>(*monitor, *store, clock, [] { return startedAt; });
    }
    void TearDown() override {
        recorder.reset();
        store.reset();
        MonitorTest::TearDown();
    }

    // Ticks `first` ... `last` (tick k at k/30 s), each after a buffer at `level`,
    // writing every 150 ticks as the recorder's timer would.
    void play(int first, int last, float level) {
        TestSignal signal = TestSignal::constant(level);
        for (int k = first; k <= last; ++k) {
            feed(signal);
            tickAt(k * tickSeconds);
            if (k % 150 == 0) recorder->write();
        }
    }

    static inline const QDateTime startedAt = QDateTime(QDate(2026, 12, 14), QTime(8, 15), Qt::UTC);
    std::unique_ptr<LessonStore> store;
    std::unique_ptr<LessonRecorder> recorder;
};

TEST_F(LessonRecorderTest, QuietLoudQuietLoudQuietLessonGivesTheExactRecord) {
    const float quiet = 0.001f;  // -60 dBFS
    const float loud = 0.316f;   // about -10 dBFS, over the -28 threshold
    startListening();
    ASSERT_TRUE(recorder->isRecording());
    const std::int64_t id = recorder->lessonId().value();

    play(1, 300, quiet);
    play(301, 900, loud);  // 20 s loud
    play(901, 1500, quiet);
    play(1501, 2100, loud);  // 20 s loud again
    play(2101, 2400, quiet);
    settings->setThresholdDb(-20);
    play(2401, 2700, quiet);
    monitor->stop();
    EXPECT_FALSE(recorder->isRecording());

    const LessonDetail detail = store->detail(id).value();
    const Lesson& lesson = detail.lesson;
    EXPECT_EQ(lesson.startedAt, startedAt);
    EXPECT_NEAR(lesson.durationSeconds, 90, 1e-9);
    EXPECT_NEAR(lesson.loudSeconds, 40, 1e-9);
    EXPECT_NEAR(lesson.loudestDb, toDb(loud), 0.01);
    EXPECT_EQ(lesson.thresholdDb, -28);
    EXPECT_EQ(lesson.detector, DetectorMode::peak);

    // Each sign goes up 24 ticks into the loud stretch and down 75 ticks into the quiet.
    ASSERT_EQ(lesson.signCount, 2);
    ASSERT_EQ(detail.signs.size(), 2u);
    EXPECT_NEAR(detail.signs[0].startSeconds, 325 * tickSeconds, 1e-9);
    EXPECT_NEAR(detail.signs[0].endSeconds, 976 * tickSeconds, 1e-9);
    EXPECT_NEAR(detail.signs[1].startSeconds, 1525 * tickSeconds, 1e-9);
    EXPECT_NEAR(detail.signs[1].endSeconds, 2176 * tickSeconds, 1e-9);
    EXPECT_NEAR(detail.signs[0].seconds(), 21.7, 1e-9);
    EXPECT_NEAR(lesson.signSeconds, 43.4, 1e-9);

    // Energy average: 40 s at -10 and 50 s at -60 dBFS.
    const double expectedAverage = 10 * std::log10((40 * std::pow(loud, 2.0) + 50 * std::pow(quiet, 2.0)) / 90);
    EXPECT_NEAR(lesson.averageDb, expectedAverage, 0.05);

    // One row per second, in order, each with its own level.
    ASSERT_GE(detail.seconds.size(), 90u);
    for (std::size_t i = 0; i < 90; ++i) EXPECT_EQ(detail.seconds[i].second, static_cast<int>(i));
    EXPECT_NEAR(detail.seconds[5].maxDb, -60, 0.01);
    EXPECT_NEAR(detail.seconds[20].maxDb, toDb(loud), 0.01);
    EXPECT_NEAR(detail.seconds[20].meanDb, toDb(loud), 0.01);
    EXPECT_NEAR(detail.seconds[55].meanDb, toDb(loud), 0.01);

    // The threshold at the start, and its change at 80 s.
    ASSERT_EQ(detail.changes.size(), 2u);
    EXPECT_EQ(detail.changes[0], (SettingChange{0, -28, DetectorMode::peak}));
    EXPECT_NEAR(detail.changes[1].atSeconds, 2401 * tickSeconds, 1e-9);
    EXPECT_EQ(detail.changes[1].thresholdDb, -20);
}

// Another connection holding the file's write lock makes one write fail
// (after SQLite's busy wait); what it could not store goes with the next.
TEST_F(LessonRecorderTest, AFailedWriteIsStoredWithTheNextOne) {
    startListening();
    play(1, 150, 0.316f);
    {
        QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
        blocker.setDatabaseName(filePath("history.sqlite"));
        ASSERT_TRUE(blocker.open());
        QSqlQuery lock(blocker);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        play(151, 300, 0.316f);  // its write at tick 300 fails
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        lock.finish();
        blocker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
    play(301, 450, 0.001f);
    ASSERT_TRUE(recorder->lessonId());
    const std::int64_t id = *recorder->lessonId();
    recorder.reset();

    const std::optional<LessonDetail> detail = store->detail(id);
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->seconds.size(), 16u);  // seconds 0 to 15: the last tick is at 15.0 s
    for (std::size_t k = 0; k < detail->seconds.size(); ++k) EXPECT_EQ(detail->seconds[k].second, int(k));
    EXPECT_NEAR(detail->lesson.loudSeconds, 10, 0.1);
}

// Deleting the lesson being recorded (one, or all while listening) ends it:
// listening goes on as a new lesson holding only what came after.
struct LiveRemoval {
    const char* name;
    bool all;
};

class LessonRecorderDeleteTest : public LessonRecorderTest, public ::testing::WithParamInterface<LiveRemoval> {};

TEST_P(LessonRecorderDeleteTest, DeletingTheLiveLessonEndsItAndANewOneBegins) {
    startListening();
    play(1, 300, 0.316f);  // 10 s loud, written twice
    const std::int64_t deleted = recorder->lessonId().value();
    play(301, 400, 0.316f);  // not written yet when it goes
    ASSERT_TRUE(GetParam().all ? store->removeAll() : store->removeLesson(deleted));

    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(recorder->lessonId());
    const std::int64_t next = *recorder->lessonId();
    EXPECT_NE(next, deleted);
    play(401, 600, 0.001f);
    monitor->stop();

    EXPECT_FALSE(store->detail(deleted));
    const std::vector<Lesson> lessons = store->lessons();
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_EQ(lessons.front().id, next);
    const LessonDetail detail = store->detail(next).value();
    EXPECT_NEAR(detail.lesson.durationSeconds, 200 * tickSeconds, 1e-6);
    EXPECT_EQ(detail.lesson.loudSeconds, 0);
    ASSERT_FALSE(detail.seconds.empty());
    EXPECT_LT(detail.seconds.size(), 8u);
    for (const LessonSecond& second : detail.seconds) EXPECT_NEAR(second.maxDb, -60, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Ways, LessonRecorderDeleteTest,
                         ::testing::Values(LiveRemoval{"One", false}, LiveRemoval{"All", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stretches further apart than a lesson can pause are lessons of their own.
TEST_F(LessonRecorderTest, EachStretchOfListeningIsALessonOfItsOwn) {
    startListening();
    play(1, 90, 0.316f);
    monitor->stop();
    clock.set(1000);
    startListening();
    play(30001, 31830, 0.001f);
    recorder.reset();  // as on quit: the lesson in progress is written

    const std::vector<Lesson> lessons = store->lessons();
    ASSERT_EQ(lessons.size(), 2u);
    EXPECT_NEAR(lessons[1].durationSeconds, 3, 1e-9);
    EXPECT_NEAR(lessons[1].loudSeconds, 3, 1e-9);
    EXPECT_EQ(lessons[1].signCount, 1);
    EXPECT_NEAR(lessons[0].durationSeconds, 61, 1e-9);
    EXPECT_EQ(lessons[0].loudSeconds, 0);
}

// A lesson keeps the room's level, not the detector's behind the band filter
// (a steady offset is nothing to the voice band but is what the room reads),
// and the calibration it was recorded under: calibrating afterwards does not
// make an earlier lesson dB SPL.
TEST_F(LessonRecorderTest, KeepsTheRoomsLevelWithTheCalibrationOfItsTime) {
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    startListening();
    play(1, 1830, 0.316f);  // 61 s
    EXPECT_LT(monitor->snapshot().envelopeDb, -60) << "the detector hears nothing of it";
    monitor->stop();
    clock.set(1000);
    settings->setSplOffsetDb(100);
    settings->setIsCalibrated(true);
    startListening();
    play(30001, 31830, 0.316f);
    recorder.reset();

    const std::vector<Lesson> lessons = store->lessons();  // newest first
    ASSERT_EQ(lessons.size(), 2u);
    for (const Lesson& lesson : lessons) {
        EXPECT_NEAR(lesson.loudestDb, toDb(0.316f), 0.01);
        EXPECT_NEAR(lesson.averageDb, toDb(0.316f), 0.01);
    }
    EXPECT_EQ(lessons[1].splOffsetDb, std::nullopt);
    EXPECT_EQ(lessons[0].splOffsetDb, 100);
}

// A pause by shortcut, a device switch or a restart of the sound server stops
// listening for a moment: the lesson goes on, the stop kept as a gap.
TEST_F(LessonRecorderTest, ListeningThatResumesSoonContinuesTheLesson) {
    startListening();
    play(1, 90, 0.316f);  // 3 s loud
    const std::int64_t id = recorder->lessonId().value();
    monitor->stop();
    EXPECT_TRUE(recorder->isPaused());
    clock.set(123);
    startListening();
    EXPECT_FALSE(recorder->isPaused());
    EXPECT_EQ(recorder->lessonId(), id);
    play(3691, 3780, 0.316f);  // 3 s loud again
    monitor->stop();
    clock.set(127);
    startListening();
    play(3811, 3840, 0.001f);  // 1 s quiet
    recorder.reset();

    const std::vector<Lesson> lessons = store->lessons();
    ASSERT_EQ(lessons.size(), 1u);
    const LessonDetail detail = store->detail(id).value();
    EXPECT_NEAR(detail.lesson.durationSeconds, 128, 1e-6);
    EXPECT_NEAR(detail.lesson.pausedSeconds, 120 + 1, 1e-6);
    EXPECT_NEAR(detail.lesson.listenedSeconds(), 7, 1e-6);
    EXPECT_NEAR(detail.lesson.loudSeconds, 6, 1e-6);
    EXPECT_NEAR(detail.lesson.quietSeconds(), 1, 1e-6);
    ASSERT_EQ(detail.gaps.size(), 2u);
    EXPECT_NEAR(detail.gaps[0].startSeconds, 3, 1e-6);
    EXPECT_NEAR(detail.gaps[0].endSeconds, 123, 1e-6);
    EXPECT_NEAR(detail.gaps[1].startSeconds, 126, 1e-6);
    EXPECT_NEAR(detail.gaps[1].endSeconds, 127, 1e-6);
    // Each stretch raised the sign; neither interval spans a gap.
    ASSERT_EQ(detail.signs.size(), 2u);
    EXPECT_LE(detail.signs[0].endSeconds, 3 + 1e-6);
    EXPECT_GE(detail.signs[1].startSeconds, 123 - 1e-6);
    // Every row of a second is one where it listened.
    for (const LessonSecond& second : detail.seconds)
        EXPECT_TRUE(second.second <= 3 || (second.second >= 123 && second.second <= 126) || second.second >= 127)
            << second.second;
}

// With the history off nothing is written; switched off mid-lesson the
// lesson ends there, switched on while listening a new one begins.
TEST_F(LessonRecorderTest, WithTheHistoryOffNothingIsWritten) {
    settings->setHistoryEnabled(false);
    startListening();
    EXPECT_FALSE(recorder->isRecording());
    play(1, 150, 0.316f);
    settings->setHistoryEnabled(true);
    ASSERT_TRUE(recorder->isRecording());
    play(151, 300, 0.316f);  // 5 s loud
    settings->setHistoryEnabled(false);
    EXPECT_FALSE(recorder->isRecording());
    play(301, 600, 0.316f);
    monitor->stop();
    startListening();
    play(601, 700, 0.316f);
    EXPECT_FALSE(recorder->isRecording());
    recorder.reset();

    const std::vector<Lesson> lessons = store->lessons();
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_NEAR(lessons.front().durationSeconds, 5, 1e-6);
    EXPECT_NEAR(lessons.front().loudSeconds, 5, 1e-6);
}

// What is kept of a short stretch of listening that is not followed by more.
struct ShortStretch {
    const char* name;
    int ticks;
    float level;
    bool kept;
};

class LessonRecorderShortTest : public LessonRecorderTest, public ::testing::WithParamInterface<ShortStretch> {};

TEST_P(LessonRecorderShortTest, AQuietMomentOfListeningIsNotALesson) {
    startListening();
    play(1, GetParam().ticks, GetParam().level);
    monitor->stop();
    recorder.reset();
    EXPECT_EQ(store->lessons().size(), GetParam().kept ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Stretches, LessonRecorderShortTest,
                         ::testing::Values(ShortStretch{"QuietSeconds", 60, 0.001f, false},
                                           ShortStretch{"QuietAlmostAMinute", 1790, 0.001f, false},
                                           ShortStretch{"QuietOverAMinute", 1830, 0.001f, true},
                                           ShortStretch{"LoudSeconds", 60, 0.316f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hushnow::test
