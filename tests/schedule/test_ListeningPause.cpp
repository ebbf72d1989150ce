/*
 * Tests that a listening pause stops the monitor and resumes it only once the wall clock reaches
 * the deadline. The pause reads the time only through the fixture's wall field. Each test starts
 * listening at 10:35 on a Monday, pauses for a time, until resumed, or until a lesson ends, then
 * drives check() by hand or waits for the pause's own timer. The parameterised cases move the wall
 * clock forwards and back, showing that the deadline is a wall time and not a span of elapsed
 * time.
 */
#include "app/schedule/ListeningPause.h"

#include "tests/audio/MonitorFixture.h"
#include "tests/support/TestApplication.h"

#include <QSignalSpy>

namespace hushnow::test {
namespace {

using namespace std::chrono_literals;

// 10:35 on a Monday, the machine's own time zone.
const QDateTime mondayMorning(QDate(2026, 12, 14), QTime(10, 35));

class ListeningPauseTest : public MonitorTest {
protected:
    void SetUp() override {
        TestApplication::ensure();
        MonitorTest::SetUp();
        // The pause is made before listening starts, and tests move time by assigning wall and
        // then calling check().
        pause = std::make_unique<ListeningPause>(*monitor, *settings, [this] { return wall; });
        startListening();
    }
    void TearDown() override {
        // Destroys the pause before the fixture's monitor and settings, which it refers to.
        pause.reset();
        MonitorTest::TearDown();
    }
    bool listening() const { return monitor->status().isRunning(); }

    QDateTime wall = mondayMorning;
    std::unique_ptr<ListeningPause> pause;
};

TEST_F(ListeningPauseTest, TenMinutesStopsListeningAndSaysUntilWhen) {
    QSignalSpy changed(pause.get(), &ListeningPause::changed);
    pause->pauseFor(ListeningPause::shortPause);
    EXPECT_FALSE(listening());
    EXPECT_TRUE(pause->isPaused());
    // 10:35 plus 600 seconds gives the 10:45 in the status text.
    EXPECT_EQ(pause->until(), mondayMorning.addSecs(600));
    EXPECT_EQ(pause->statusText(), QStringLiteral("Paused until 10:45"));
    EXPECT_EQ(changed.count(), 1);
    // A restart of the program during the pause should listen again.
    EXPECT_TRUE(settings->isMonitoring());
}

// One case: a series of wall clock moves, and whether the pause must still hold after the last
// check.
struct ClockMove {
    const char* name;
    std::vector<std::int64_t> steps;  // seconds the wall clock moves, one check after each
    bool stillPaused;
};

// Names each case by its name field in gtest output.
void PrintTo(const ClockMove& c, std::ostream* os) { *os << c.name; }

class PauseAcrossClockMoves : public ListeningPauseTest, public ::testing::WithParamInterface<ClockMove> {};

TEST_P(PauseAcrossClockMoves, ResumesOnlyOnceTheWallClockReachesTheDeadline) {
    const ClockMove& c = GetParam();
    pause->pauseFor(10min);
    for (const std::int64_t step : c.steps) {
        wall = wall.addSecs(step);
        pause->check();
    }
    EXPECT_EQ(pause->isPaused(), c.stillPaused);
    EXPECT_EQ(listening(), !c.stillPaused);
}

// Worked cases: aSecondEarly ends at 10:44:59, one second short. clockSetBack goes to 09:35, then
// forward 3600 + 599 s to 10:44:59, still short; one more second reaches 10:45 exactly.
INSTANTIATE_TEST_SUITE_P(Moves, PauseAcrossClockMoves,
                         ::testing::Values(ClockMove{"aSecondEarly", {300, 299}, true},
                                           ClockMove{"onTheDot", {300, 300}, false},
                                           // Suspended with the lid shut over the deadline: the
                                           // monotonic clock stood still, the wall clock did not.
                                           ClockMove{"suspendedOverTheDeadline", {2 * 3600}, false},
                                           // The clock set back an hour: the deadline is still 10:45.
                                           ClockMove{"clockSetBack", {-3600, 3600 + 599}, true},
                                           ClockMove{"clockSetBackThenDeadline", {-3600, 3600 + 600}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListeningPauseTest, TheTimerNeverWaitsLongBeforeLookingAtTheWallClock) {
    pause->pauseFor(10min);
    // While the deadline is far off the timer waits at most longestWaitMs; 5 s before it, the next
    // check is 5000 ms, and with no pause it is -1.
    EXPECT_EQ(pause->nextCheckMs(), ListeningPause::longestWaitMs);
    wall = wall.addSecs(600 - 5);
    pause->check();
    EXPECT_EQ(pause->nextCheckMs(), 5000);
    // And it does fire by itself.
    wall = wall.addSecs(5);
    // Nothing calls check() here; the pause's own timer must fire within ten seconds of real time.
    EXPECT_TRUE(TestApplication::waitFor([&] { return listening(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(pause->isPaused());
    EXPECT_EQ(pause->nextCheckMs(), -1);
}

TEST_F(ListeningPauseTest, StartingByHandEndsThePauseAndItsDeadlineDoesNothingLater) {
    pause->pauseFor(10min);
    // A start from outside clears the pause, so a later check() past the old deadline leaves the
    // stopped monitor alone.
    monitor->start();
    EXPECT_FALSE(pause->isPaused());
    EXPECT_EQ(pause->nextCheckMs(), -1);
    // Stopped by hand afterwards: the old deadline must not start it again.
    monitor->stop();
    wall = wall.addSecs(3600);
    pause->check();
    EXPECT_FALSE(listening());
}

TEST_F(ListeningPauseTest, UntilResumedWaitsForSomeone) {
    pause->pauseUntilResumed();
    EXPECT_TRUE(pause->isPaused());
    // Unlike pauseFor, this pause has no deadline and no status text, and it clears the monitoring
    // setting; even two days later, check() does not start listening.
    EXPECT_FALSE(pause->until());
    EXPECT_EQ(pause->statusText(), QString());
    EXPECT_FALSE(settings->isMonitoring());
    wall = wall.addDays(2);
    pause->check();
    EXPECT_FALSE(listening());
    pause->resume();
    EXPECT_TRUE(listening());
    EXPECT_FALSE(pause->isPaused());
}

TEST_F(ListeningPauseTest, UntilTheEndOfTheLessonOnlyDuringOne) {
    // With no lesson-end source set, a lesson pause is refused and listening goes on.
    EXPECT_FALSE(pause->canPauseForLesson());
    EXPECT_FALSE(pause->pauseForLesson());
    EXPECT_TRUE(listening());

    // A lesson end that has already passed, 10:34 here, also makes pauseForLesson refuse.
    std::optional<QDateTime> lessonEnd = mondayMorning.addSecs(-60);  // already over
    pause->setLessonEnd([&] { return lessonEnd; });
    EXPECT_FALSE(pause->pauseForLesson());
    EXPECT_TRUE(listening());

    lessonEnd = QDateTime(QDate(2026, 12, 14), QTime(11, 20));
    ASSERT_TRUE(pause->pauseForLesson());
    EXPECT_EQ(pause->statusText(), QStringLiteral("Paused until 11:20"));
    // The end of the lesson stops listening by itself: the pause just ends.
    wall = *lessonEnd;
    pause->check();
    EXPECT_FALSE(pause->isPaused());
    EXPECT_FALSE(listening());
}

TEST_F(ListeningPauseTest, ADeadlineOnAnotherDayNamesTheDay) {
    // At 23:55 a ten-minute pause ends at 00:05 the next day, so the text adds the weekday.
    wall = QDateTime(QDate(2026, 12, 14), QTime(23, 55));
    pause->pauseFor(10min);
    EXPECT_EQ(pause->statusText(), QStringLiteral("Paused until Tue 00:05"));
}

}  // namespace
}  // namespace hushnow::test
