#include "dsp/PassthroughRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace hushnow {
namespace {

// first, first + 1, ... as floats: every frame is recognisable, and 0 is silence.
std::vector<float> ramp(int first, int count) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(first + i);
    return v;
}

std::vector<float> readFrames(PassthroughRing& ring, int count) {
    std::vector<float> out(static_cast<std::size_t>(count), -1.0f);
    ring.read(out.data(), count);
    return out;
}

void write(PassthroughRing& ring, const std::vector<float>& frames) {
    ring.write(frames.data(), static_cast<int>(frames.size()));
}

const std::vector<float> silence512(512, 0.0f);

TEST(PassthroughRing, OutputEngineRingPrimesAtItsInitialTarget) {
    PassthroughRing ring(PassthroughRing::outputEngineCapacity, PassthroughRing::outputEngineTargetFill);
    for (int block = 0; block < 16; ++block) {
        EXPECT_EQ(readFrames(ring, 512), silence512) << "before block " << block;
        write(ring, ramp(1 + 512 * block, 512));
    }
    EXPECT_EQ(ring.availableFrames(), 8192);
    EXPECT_EQ(readFrames(ring, 512), ramp(1, 512));
    EXPECT_EQ(ring.underruns(), 0);
}

TEST(PassthroughRing, FullRingDropsTheNewestFrames) {
    PassthroughRing ring(8, 4);
    write(ring, ramp(1, 10));
    EXPECT_EQ(ring.availableFrames(), 7);
    write(ring, ramp(50, 3));
    EXPECT_EQ(ring.availableFrames(), 7);
    EXPECT_EQ(readFrames(ring, 7), ramp(1, 7));
}

TEST(PassthroughRing, CopiesWrapAroundTheEndOfStorage) {
    PassthroughRing ring(8, 0);
    write(ring, ramp(1, 5));
    EXPECT_EQ(readFrames(ring, 5), ramp(1, 5));
    write(ring, ramp(6, 6));  // slots 5, 6, 7, 0, 1, 2
    EXPECT_EQ(readFrames(ring, 6), ramp(6, 6));
    EXPECT_EQ(ring.availableFrames(), 0);
}

TEST(PassthroughRing, FarOverTheTargetItDropsBackToTheTargetWithACrossfade) {
    PassthroughRing ring(PassthroughRing::outputEngineCapacity, PassthroughRing::outputEngineTargetFill);
    ring.configure(512, 48000);  // target 1920
    write(ring, ramp(1, 4000));  // a stall's backlog: over twice the target
    const std::vector<float> out = readFrames(ring, 512);
    // 4000 - 512 - 1920 = 1568 frames are skipped, so the read ends where the
    // target is left; its start fades from frame 1 into frame 1569.
    constexpr int fade = PassthroughRing::crossfadeFrames;
    for (int i = 0; i < fade; ++i) {
        const float t = float(i + 1) / float(fade + 1);
        EXPECT_FLOAT_EQ(out[std::size_t(i)], float(1 + i) * (1 - t) + float(1569 + i) * t) << i;
    }
    EXPECT_EQ(std::vector<float>(out.begin() + fade, out.end()), ramp(1569 + fade, 512 - fade));
    EXPECT_EQ(ring.availableFrames(), 1920);
    // At the target it plays on without skipping.
    EXPECT_EQ(readFrames(ring, 512), ramp(2081, 512));
    EXPECT_EQ(ring.availableFrames(), 1408);
}

TEST(PassthroughRing, ARequestFromAnotherThreadSparesWhatIsWrittenAfterIt) {
    // configure and reset only leave a request for the reader; frames written
    // after the request are kept when the reader applies it.
    PassthroughRing ring(1024, 0);
    write(ring, ramp(1, 100));
    ring.configure(4, 400);  // target 16
    EXPECT_EQ(ring.targetFill(), 16);
    EXPECT_EQ(ring.availableFrames(), 0);
    write(ring, ramp(500, 20));
    EXPECT_EQ(ring.availableFrames(), 20);
    ring.reset();  // keeps the target of the configure still waiting
    write(ring, ramp(700, 16));
    EXPECT_EQ(readFrames(ring, 16), ramp(700, 16));
    EXPECT_EQ(ring.targetFill(), 16);
}

TEST(PassthroughRing, DrainingNeverStepsPastTheNewestFrame) {
    // Exactly `count` frames held while over twice the target: skipping a frame
    // here would move the read position beyond the write position.
    PassthroughRing ring(16, 2);
    write(ring, ramp(1, 8));
    EXPECT_EQ(readFrames(ring, 8), ramp(1, 8));
    EXPECT_EQ(ring.availableFrames(), 0);
    write(ring, ramp(9, 3));
    EXPECT_EQ(readFrames(ring, 3), ramp(9, 3));
}

TEST(PassthroughRing, UnderrunPlaysSilenceAndWaitsForTheTargetAgain) {
    PassthroughRing ring(PassthroughRing::outputEngineCapacity, PassthroughRing::outputEngineTargetFill);
    ring.configure(512, 48000);  // target 1920
    write(ring, ramp(1, 1920));
    EXPECT_EQ(readFrames(ring, 1820), ramp(1, 1820));
    EXPECT_EQ(ring.availableFrames(), 100);

    EXPECT_EQ(readFrames(ring, 512), silence512);
    EXPECT_EQ(ring.underruns(), 1);
    EXPECT_EQ(ring.availableFrames(), 100);  // the frames held stay

    write(ring, ramp(1921, 1819));  // 1919 held: one short of the target
    EXPECT_EQ(readFrames(ring, 512), silence512);
    EXPECT_EQ(ring.underruns(), 1);  // not primed, so not another underrun
    write(ring, ramp(3740, 1));
    EXPECT_EQ(readFrames(ring, 512), ramp(1821, 512));
}

// Writes target - 1 frames, checks the ring still plays silence, writes one
// more and checks it starts with the first frame.
void expectTarget(PassthroughRing& ring, int target) {
    SCOPED_TRACE(target);
    write(ring, ramp(1, target - 1));
    EXPECT_EQ(readFrames(ring, 1), std::vector<float>{0.0f});
    write(ring, ramp(target, 1));
    EXPECT_EQ(readFrames(ring, 1), std::vector<float>{1.0f});
}

TEST(PassthroughRing, ConfigureTargetsFortyMillisecondsOrThreeBuffersCappedAtAQuarter) {
    struct Case {
        int inputFrames;
        double sampleRate;
        int target;
    };
    for (const Case& c : {Case{512, 48000, 1920}, Case{4096, 48000, 12288}, Case{100000, 48000, 65536},
                          Case{256, 44100, 1764}, Case{4800, 0, 14400}}) {
        PassthroughRing ring(PassthroughRing::outputEngineCapacity, PassthroughRing::outputEngineTargetFill);
        ring.configure(c.inputFrames, c.sampleRate);
        expectTarget(ring, c.target);
    }
}

TEST(PassthroughRing, TargetBeyondWhatTheRingCanHoldIsLowered) {
    PassthroughRing ring(8, 100);
    expectTarget(ring, 7);
}

TEST(PassthroughRing, ConfigureAndResetEmptyTheRingAndClearUnderruns) {
    for (bool useReset : {false, true}) {
        SCOPED_TRACE(useReset ? "reset" : "configure");
        PassthroughRing ring(1024, 16);
        write(ring, ramp(1, 16));
        readFrames(ring, 32);  // underrun
        ASSERT_EQ(ring.underruns(), 1);
        if (useReset)
            ring.reset();
        else
            ring.configure(4, 400);  // target 16
        EXPECT_EQ(ring.underruns(), 0);
        EXPECT_EQ(ring.availableFrames(), 0);
        write(ring, ramp(100, 15));
        EXPECT_EQ(readFrames(ring, 1), std::vector<float>{0.0f});  // priming again
    }
}

TEST(PassthroughRing, LatencyIsTheHeldAudioInMilliseconds) {
    PassthroughRing ring(PassthroughRing::outputEngineCapacity, PassthroughRing::outputEngineTargetFill);
    write(ring, ramp(1, 1920));
    EXPECT_DOUBLE_EQ(ring.latencyMs(48000), 40.0);
    EXPECT_DOUBLE_EQ(ring.latencyMs(0), 0.0);
    EXPECT_DOUBLE_EQ(ring.latencyMs(-48000), 0.0);
}

}  // namespace
}  // namespace hushnow
