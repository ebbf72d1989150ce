/*
 * Runs a TimetableDriver through a simulated Monday. It checks that the monitor starts when each
 * period begins and stops when it ends, and that manual starts and stops between those edges are
 * left alone. The fixture builds a ListeningPause and a TimetableDriver over the same monitor and
 * settings. Both read the fixture's wall field through a lambda, so the tests move time without
 * touching the system clock. Each step sets wall and then runs check on the pause before the
 * driver.
 */
#include "app/schedule/ListeningPause.h"
#include "app/schedule/TimetableDriver.h"

#include "tests/audio/MonitorFixture.h"
#include "tests/support/TestApplication.h"

#include <QSignalSpy>

namespace hushnow::test {
namespace {

// Monday 14 December 2026, on the machine's clock.
QDateTime monday(int hour, int minute) { return QDateTime(QDate(2026, 12, 14), QTime(hour, minute)); }

class TimetableDriverTest : public MonitorTest {
protected:
    // The timetable holds two Monday periods with a five-minute gap from 09:00 to 09:05, which the
    // tests step through.
    void SetUp() override {
        TestApplication::ensure();
        MonitorTest::SetUp();
        settings->setTimetable(QStringLiteral("Mon 08:15-09:00 Maths\nMon 09:05-09:50 Physics"));
        // Both lambdas capture this and read wall on every call, so assigning wall moves time for
        // the pause and the driver at once.
        pause = std::make_unique<ListeningPause>(*monitor, *settings, [this] { return wall; });
        driver = std::make_unique<TimetableDriver>(*monitor, *pause, *settings, [this] { return wall; });
    }
    // The driver holds references to the pause, and both hold references to the monitor, so they
    // are released in that order before the base tears the monitor down.
    void TearDown() override {
        driver.reset();
        pause.reset();
        MonitorTest::TearDown();
    }
    // One simulated tick: set the time, then run the pause's check, then the driver's.
    void at(const QDateTime& time) {
        wall = time;
        pause->check();
        driver->check();
    }
    bool listening() const { return monitor->status().isRunning(); }

    // Starts at 08:00, before the first period, so start() finds no lesson in progress.
    QDateTime wall = monday(8, 0);
    std::unique_ptr<ListeningPause> pause;
    std::unique_ptr<TimetableDriver> driver;
};

TEST_F(TimetableDriverTest, ListensInThePeriodsAndLeavesTheRestToTheUser) {
    QSignalSpy started(driver.get(), &TimetableDriver::periodStarted);
    QSignalSpy ended(driver.get(), &TimetableDriver::periodEnded);
    driver->start();
    EXPECT_FALSE(listening());
    // Even outside a period, the driver asks to be checked again within
    // ListeningPause::longestWaitMs.
    EXPECT_LE(driver->nextCheckMs(), ListeningPause::longestWaitMs);

    struct Step {
        QDateTime time;
        std::function<void()> byHand;
        bool listening;
        const char* period;  // "" outside
    };
    // Trace: at 08:30 the monitor is stopped by hand and is still off at 08:40 inside Maths. Maths
    // ends at 09:00. A manual start at 09:02 survives until Physics begins at 09:05. When Physics
    // ends at 09:50, listening stops.
    const std::vector<Step> day{
        {monday(8, 14), {}, false, ""},
        {monday(8, 15), {}, true, "Maths"},
        {monday(8, 30), [&] { monitor->stop(); }, false, "Maths"},  // the teacher stops it
        {monday(8, 40), {}, false, "Maths"},                        // and it stays stopped
        {monday(9, 0), {}, false, ""},
        {monday(9, 2), [&] { monitor->start(); }, true, ""},  // started by hand between lessons
        {monday(9, 4), {}, true, ""},
        {monday(9, 5), {}, true, "Physics"},
        {monday(9, 50), {}, false, ""},
        {monday(12, 0), {}, false, ""},
    };
    for (const Step& step : day) {
        at(step.time);
        if (step.byHand) step.byHand();
        EXPECT_EQ(listening(), step.listening) << step.time.toString().toStdString();
        const auto period = driver->current();
        EXPECT_EQ(period ? period->period.name : QString(), QString::fromUtf8(step.period))
            << step.time.toString().toStdString();
    }
    // Each period is announced once at its start and once at its end, despite many checks inside
    // it.
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(ended.count(), 2);
}

// Only one check, at 09:20, follows start(), so the driver has to find the current period from the
// time alone.
TEST_F(TimetableDriverTest, AMachineWokenInTheMiddleOfALessonListens) {
    driver->start();
    // Suspended at 08:10, woken at 09:20: Maths came and went, Physics is on.
    at(monday(9, 20));
    EXPECT_TRUE(listening());
    EXPECT_EQ(driver->current()->period.name, QStringLiteral("Physics"));
}

TEST_F(TimetableDriverTest, PausingForTheLessonEndsWithItAndTheNextLessonListens) {
    driver->start();
    at(monday(8, 20));
    ASSERT_TRUE(listening());
    ASSERT_TRUE(pause->canPauseForLesson());
    ASSERT_TRUE(pause->pauseForLesson());
    // pauseForLesson pauses until the current period ends, 09:00 for Maths.
    EXPECT_EQ(pause->statusText(), QStringLiteral("Paused until 09:00"));
    // At 09:00 both Maths and the pause end, and the monitor stays off because no period covers
    // the gap.
    at(monday(9, 0));
    EXPECT_FALSE(listening());
    EXPECT_FALSE(pause->isPaused());
    at(monday(9, 5));
    EXPECT_TRUE(listening());
    // Paused for ten minutes near its end: the end of the lesson ends the pause, not listening again.
    at(monday(9, 45));
    // The short pause is still running when Physics ends at 09:50, and the expectation is that the
    // monitor stays off afterwards.
    pause->pauseFor(ListeningPause::shortPause);
    at(monday(9, 50));
    EXPECT_FALSE(listening());
}

// With an empty timetable the driver neither starts nor stops the monitor, offers no lesson pause,
// and nextCheckMs reports -1 instead of a wait.
TEST_F(TimetableDriverTest, WithoutATimetableNothingChanges) {
    settings->setTimetable({});
    driver->start();
    at(monday(8, 30));
    EXPECT_FALSE(listening());
    EXPECT_FALSE(pause->canPauseForLesson());
    monitor->start();
    at(monday(9, 30));
    EXPECT_TRUE(listening());
    EXPECT_EQ(driver->nextCheckMs(), -1);
}

}  // namespace
}  // namespace hushnow::test
