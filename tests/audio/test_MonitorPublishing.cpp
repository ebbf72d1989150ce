// Publishing and the trigger, in simulated time: the test moves the clock
// and calls pump() itself.
#include "tests/audio/MonitorFixture.h"

#include <QSignalSpy>

#include <string>
#include <vector>

namespace hushnow::test {
namespace {

// Ticks every 1/32 s, a step the clock holds exactly, so hold times land
// on a known tick.
constexpr double tickSeconds = 1.0 / 32;

class MonitorPublishing : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        useInstantPeakDetector();
        settings->setThresholdDb(-30);
        settings->setHoldOnMs(0);
        settings->setHoldOffMs(0);
        monitor->setOnTriggerChange([this](bool on) { hookCalls.push_back(on); });
        startListening();
    }

    // One tick with the room at a level: 'o' over (−6 dBFS), 'u' under (−60).
    void tick(char room) {
        TestSignal signal = TestSignal::constant(room == 'o' ? 0.5f : 0.001f);
        feed(signal);
        ++ticks;
        tickAt(ticks * tickSeconds + slept);
    }
    // The trigger state after each tick of a pattern, as a string of 0/1;
    // 'z' in the pattern is the machine sleeping for an hour (no tick).
    std::string run(const std::string& pattern) {
        std::string states;
        for (char room : pattern) {
            if (room == 'z') {
                slept += 3600;
                continue;
            }
            tick(room);
            states += monitor->isTriggered() ? '1' : '0';
        }
        return states;
    }

    int ticks = 0;
    double slept = 0;
    std::vector<bool> hookCalls;
};

struct HoldCase {
    const char* name;
    double holdOnMs;
    double holdOffMs;
    std::string rooms;     // 'o' over, 'u' under, one per tick
    std::string expected;  // trigger state after each tick
};

class Holds : public MonitorPublishing, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(Holds, TriggerAfterTheHoldTimes) {
    const HoldCase& c = GetParam();
    settings->setHoldOnMs(c.holdOnMs);
    settings->setHoldOffMs(c.holdOffMs);
    EXPECT_EQ(run(c.rooms), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Holds,
    ::testing::Values(
        // 800 ms after the first over tick is 25.6 ticks of 31.25 ms: the 27th tick.
        HoldCase{"hold-on 800", 800, 0, std::string(30, 'o'), std::string(26, '0') + std::string(4, '1')},
        // One tick under restarts the count.
        HoldCase{"hold-on restarts", 800, 0, std::string(20, 'o') + "u" + std::string(27, 'o'),
                 std::string(21, '0') + std::string(26, '0') + "1"},
        HoldCase{"hold-on 0 fires on the first over tick", 0, 0, "uuoo", "0011"},
        HoldCase{"hold-off 0 releases on the first under tick", 0, 0, "oouu", "1100"},
        // 250 ms after the first under tick is 8 ticks later: the 9th under tick.
        HoldCase{"hold-off 250", 0, 250, "o" + std::string(10, 'u'), "1" + std::string(8, '1') + "00"},
        HoldCase{"hold-off restarts on one over tick", 0, 250, "o" + std::string(5, 'u') + "o" + std::string(9, 'u'),
                 std::string(15, '1') + "0"},
        // A tick on the other side of a hold that is not up changes nothing.
        HoldCase{"short bursts never trigger", 100, 0, "oouoouoouoo", "00000000000"},
        // A sleep is neither loud nor quiet time: a hold under way starts
        // again after it, and a sign from before it comes down at the wake.
        HoldCase{"a sleep does not finish a hold-on", 800, 0, std::string(20, 'o') + "z" + std::string(27, 'o'),
                 std::string(20, '0') + std::string(26, '0') + "1"},
        HoldCase{"the sign from before a sleep comes down at the wake", 0, 2500, "oooz" + std::string(3, 'u'),
                 "111000"},
        HoldCase{"a loud room after a sleep raises it anew", 800, 2500,
                 std::string(30, 'o') + "z" + std::string(27, 'o'),
                 std::string(26, '0') + "1111" + std::string(26, '0') + "1"}));

// The real tick is 1/30 s, which a clock cannot hold exactly: summed up an
// hour into a run, 45 ticks measure a hair under 1.5 s. The holds must still
// end on the 45th tick, or equal loud stretches trigger a tick apart.
TEST_F(MonitorPublishing, HoldsThatAreWholeTicksEndOnTheirTickOnAnInexactClock) {
    settings->setHoldOnMs(1500);
    settings->setHoldOffMs(3000);
    double now = 3600;
    const auto tickRoom = [&](char room) {
        TestSignal signal = TestSignal::constant(room == 'o' ? 0.5f : 0.001f);
        feed(signal);
        now += 1.0 / 30;
        tickAt(now);
        return monitor->isTriggered() ? '1' : '0';
    };
    std::string states;
    for (int k = 0; k < 46; ++k) states += tickRoom('o');
    for (int k = 0; k < 91; ++k) states += tickRoom('u');
    EXPECT_EQ(states, std::string(45, '0') + std::string(91, '1') + "0");
}

TEST_F(MonitorPublishing, TheHookIsCalledOncePerChange) {
    run("oooouuuoooouu");
    EXPECT_EQ(hookCalls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(MonitorPublishing, ALevelExactlyAtTheThresholdIsOver) {
    tick('o');
    const double level = monitor->snapshot().envelopeDb;
    settings->setThresholdDb(level);
    tickAt(1);  // the pending levels are unchanged
    EXPECT_TRUE(monitor->snapshot().isOver);
    ASSERT_TRUE(monitor->snapshot().overSince.has_value());
    EXPECT_EQ(*monitor->snapshot().overSince, tickSeconds);  // the run began at the first over tick
    settings->setThresholdDb(level + 1e-9);
    tickAt(2);
    EXPECT_FALSE(monitor->snapshot().isOver);
    EXPECT_FALSE(monitor->snapshot().overSince.has_value());
}

TEST_F(MonitorPublishing, AHigherPeakIsHeldForOneAndAHalfSeconds) {
    const auto feedPeak = [&](double db) {
        TestSignal signal = TestSignal::constant(float(std::pow(10.0, db / 20)));
        feed(signal);
    };
    feedPeak(-10);
    tickAt(0);
    EXPECT_NEAR(monitor->snapshot().peakHoldDb, -10, 1e-4);
    feedPeak(-30);
    for (int k = 1; k <= 48; ++k) {  // up to exactly 1.5 s after it was set
        tickAt(k * tickSeconds);
        EXPECT_NEAR(monitor->snapshot().peakHoldDb, -10, 1e-4) << k;
        EXPECT_NEAR(monitor->snapshot().peakDb, -30, 1e-4);
    }
    tickAt(49 * tickSeconds);
    EXPECT_NEAR(monitor->snapshot().peakHoldDb, -30, 1e-4);
    // A new higher peak is taken at once.
    feedPeak(-20);
    tickAt(50 * tickSeconds);
    EXPECT_NEAR(monitor->snapshot().peakHoldDb, -20, 1e-4);
}

TEST_F(MonitorPublishing, EachTickAppendsOneHistorySample) {
    settings->setThresholdDb(-32);
    settings->setRatio(2);
    settings->setKneeDb(0);
    settings->setAutoMakeup(false);
    settings->setMakeupGainDb(4);
    settings->setHoldOnMs(0);
    TestSignal signal = TestSignal::constant(0.1f);  // −20 dBFS
    feed(signal);
    tickAt(1);

    const std::vector<LevelHistorySample> samples = monitor->history().snapshot();
    ASSERT_EQ(samples.size(), 1u);
    const LevelHistorySample& s = samples.back();
    EXPECT_NEAR(s.detectorDb, -20, 1e-3);
    EXPECT_NEAR(s.rawDb, -20, 1e-3);
    EXPECT_NEAR(s.peakDb, -20, 1e-3);
    EXPECT_EQ(s.thresholdDb, -32.0f);
    EXPECT_TRUE(s.triggered);  // the state after this tick's trigger step
    // Raw −20, reduction 6 (12 dB over at 2:1), make-up 4.
    EXPECT_NEAR(monitor->snapshot().gainReductionDb, 6, 1e-3);
    EXPECT_NEAR(s.outputDb, -22, 1e-3);

    settings->setAutoMakeup(true);
    tickAt(2);
    EXPECT_NEAR(monitor->history().snapshot().back().outputDb, -20 - 6 + settings->automaticMakeupDb(), 1e-3);
}

TEST_F(MonitorPublishing, StopLowersTheTriggerOnceAndClearsWhatWasPublished) {
    QSignalSpy triggered(monitor.get(), &AudioMonitor::isTriggeredChanged);
    run("ooo");
    ASSERT_TRUE(monitor->isTriggered());
    hookCalls.clear();

    monitor->stop();
    EXPECT_EQ(hookCalls, std::vector<bool>{false});
    EXPECT_FALSE(monitor->isTriggered());
    EXPECT_EQ(triggered.count(), 2);
    EXPECT_EQ(monitor->snapshot(), LevelSnapshot{});
    EXPECT_TRUE(monitor->history().snapshot().empty());
    EXPECT_FALSE(monitor->isUITimerActive());
    EXPECT_FALSE(settings->isMonitoring());
    // The pending levels were reset too: a tick now publishes silence.
    monitor->pump();
    EXPECT_EQ(monitor->snapshot().envelopeDb, -120);
    EXPECT_EQ(monitor->snapshot().peakDb, -120);

    // Stopping while quiet does not call the hook.
    hookCalls.clear();
    monitor->stop();
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(MonitorPublishing, TheTimerPublishesWhileListening) {
    EXPECT_TRUE(monitor->isUITimerActive());
    TestSignal signal = TestSignal::constant(0.5f);
    feed(signal);
    // The real timer, on the event loop: one tick is enough.
    EXPECT_TRUE(TestApplication::waitFor([&] { return monitor->history().snapshot().size() >= 1; }));
    EXPECT_NEAR(monitor->snapshot().peakDb, toDb(0.5), 1e-4);
}

}  // namespace
}  // namespace hushnow::test
