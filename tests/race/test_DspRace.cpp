// Threads that the audio path really runs at once: each test keeps the audio
// side busy while the main side reconfigures, so ThreadSanitizer sees the races
// if there are any.
#include "dsp/DetectionFilter.h"
#include "dsp/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace hushnow {
namespace {

std::vector<float> noise(int count, unsigned seed = 7) {
    std::vector<float> x(count);
    for (auto& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int(seed >> 8) % 2001 - 1000) / 2000.0f;
    }
    return x;
}

// Main thread reconfigures and resets while the audio thread filters: every
// block runs with one whole coefficient set, nothing is freed under the
// audio thread, and the output stays finite.
TEST(DetectionFilterRace, ConfigureAndResetWhileProcessing) {
    DetectionFilter f;
    f.configure(DetectionFilterMode::voice, 0, 0, 1, 48000);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> block(256);
        int n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            for (auto& v : block) v = float(std::sin(0.07 * n++));
            f.process(block.data(), 256);
            for (float v : block)
                if (!std::isfinite(v)) finite = false;
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // The audio thread is under way before the first change, and keeps
    // going between them.
    const auto waitForBlocks = [&](int more) {
        const int target = blocks.load() + more;
        while (blocks.load() < target) std::this_thread::yield();
    };
    waitForBlocks(3);
    const DetectionFilterMode modes[] = {DetectionFilterMode::voice, DetectionFilterMode::custom,
                                         DetectionFilterMode::off, DetectionFilterMode::trained};
    for (int i = 0; i < 400; ++i) {
        f.configure(modes[i % 4], 100 + i, 4000 - i, 1 + i % 4, i % 2 ? 44100 : 48000);
        if (i % 7 == 0) f.reset();
        (void)f.responseDb(1000);
        if (i % 20 == 0) waitForBlocks(1);
    }
    waitForBlocks(10);
    stop = true;
    audio.join();
    EXPECT_TRUE(finite.load());
}

// The writer never waits for the reader; the reader re-copies a window the
// writer overwrote meanwhile, and with a writer at a device's pace it always
// gets one.
TEST(SpectrumAnalyzerRace, AppendWhileAnotherThreadAnalyses) {
    SpectrumAnalyzer a;
    a.setEnabled(true);
    const auto block = noise(256);
    std::atomic<bool> stop{false};
    std::atomic<int> appended{0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            a.append(block.data(), 256);
            appended.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    while (appended.load() < 4) std::this_thread::yield();
    int frames = 0;
    for (int i = 0; i < 50; ++i) {
        if (const auto f = a.analyze(48000)) {
            ++frames;
            for (float db : f->magnitudesDb) ASSERT_TRUE(std::isfinite(db));
        }
        const int seen = appended.load();
        while (appended.load() < seen + 1) std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_GT(frames, 0);
}

TEST(SpectrumAnalyzerRace, AnalysersAreMadeOnSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                SpectrumAnalyzer a;
                a.setEnabled(true);
                const float one = 1;
                a.append(&one, 1);
                if (a.analyzeBandPowers(48000)) ++answered;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(answered.load(), 20);
}

}  // namespace
}  // namespace hushnow
