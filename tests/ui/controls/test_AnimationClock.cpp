#include "app/ui/controls/FrameSchedule.h"
#include "app/ui/controls/TickAlignedAnimationDriver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <optional>

namespace hushnow {
namespace {

// 30 ticks a second as the monitor publishes them (every 33 ms), 16 ms frames
// of its own.
TEST(FrameSchedule, FramesComeAtEachTickHalfwayBetweenAndOnTheirOwnClockWithoutTicks) {
    struct Case {
        const char* what;
        std::optional<double> lastTick;
        double now;
        double next;
    };
    const Case cases[] = {
        {"no tick yet: own clock", std::nullopt, 100, 116},
        {"at a tick: halfway to the next", 0, 0, 16.5},
        {"started soon after a tick: halfway", 0, 5, 16.5},
        {"halfway frame: the next tick draws the next, watched for", 0, 16.5, 41.25},
        {"halfway timer a little early: not drawn twice", 0, 15, 41.25},
        {"tick overdue: own clock from there", 0, 41.25, 57.25},
        {"long silent: own clock", 0, 1000, 1016},
    };
    for (const Case& c : cases) {
        FrameSchedule schedule(33, 16);
        if (c.lastTick) schedule.tick(*c.lastTick);
        EXPECT_DOUBLE_EQ(schedule.nextFrame(c.now), c.next) << c.what;
    }
}

// An animation running on the installed driver; the driver uninstalls itself
// when it goes.
struct RunningAnimation {
    TickAlignedAnimationDriver driver{33};
    QVariantAnimation animation;
    int frames = 0;

    explicit RunningAnimation(int durationMs) {
        driver.install();
        animation.setDuration(durationMs);
        animation.setStartValue(0.0);
        animation.setEndValue(1.0);
        QObject::connect(&animation, &QVariantAnimation::valueChanged, [this] { ++frames; });
    }
};

TEST(TickAlignedAnimationDriver, ATickDrawsAFrameInTheSameWakeUp) {
    RunningAnimation run(60'000);
    run.animation.start();
    // Qt starts the driver from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(run.driver.isRunning(), 10'000);
    for (int i = 0; i < 3; ++i) {
        // Time must have moved for a frame to change anything.
        QThread::msleep(2);
        const int before = run.frames;
        run.driver.publisherTicked();
        EXPECT_EQ(run.frames, before + 1) << "tick " << i;
    }
    run.animation.stop();
}

// Animation time is real time whether ticks come, stop coming or never come:
// an animation runs its whole duration and then rests the driver.
TEST(TickAlignedAnimationDriver, AnAnimationLastsItsDurationWithOrWithoutTicks) {
    struct Case {
        const char* what;
        int ticks;  // -1: ticks keep coming
    };
    const Case cases[] = {{"ticking", -1}, {"ticks stop", 3}, {"no ticks", 0}};
    for (const Case& c : cases) {
        constexpr int durationMs = 300;
        RunningAnimation run(durationMs);
        QTimer publisher;
        publisher.setTimerType(Qt::PreciseTimer);
        int ticks = 0;
        QObject::connect(&publisher, &QTimer::timeout, [&] {
            if (c.ticks >= 0 && ticks >= c.ticks) return;
            ++ticks;
            run.driver.publisherTicked();
        });
        publisher.start(33);
        QSignalSpy finished(&run.animation, &QAbstractAnimation::finished);
        QElapsedTimer elapsed;
        elapsed.start();
        run.animation.start();
        ASSERT_TRUE(finished.wait(10'000)) << c.what;
        EXPECT_GE(elapsed.elapsed(), durationMs) << c.what;
        EXPECT_DOUBLE_EQ(run.animation.currentValue().toDouble(), 1.0) << c.what;
        // More than the ticks alone would draw.
        EXPECT_GT(run.frames, 2) << c.what;
        QTRY_VERIFY_WITH_TIMEOUT(!run.driver.isRunning(), 10'000);
    }
}

}  // namespace
}  // namespace hushnow
