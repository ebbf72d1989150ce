// Threads that the audio path really runs at once: each test keeps the audio
// side busy while the main side reconfigures, so ThreadSanitizer sees the races
// if there are any.
#include "dsp/DetectionFilter.h"
#include "engine/DetectionPath.h"
#include "dsp/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <array>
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

// Main thread reconfigures the side-chain filter and resets the detector
// while the audio thread detects: every buffer runs with one whole setup,
// nothing is freed under the audio thread, and the levels stay finite.
TEST(DetectionFilterRace, ConfigureAndResetWhileProcessing) {
    DetectionPath path;
    path.prepare(256);
    DetectorSettings settings;
    settings.parameters.filterMode = DetectionFilterMode::voice;
    path.publish(DetectorSetup::make(settings, 48000));
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    bool finite = true;
    std::thread audio([&] {
        std::vector<float> block(256);
        std::array<float*, 1> channels{block.data()};
        int n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            for (auto& v : block) v = float(std::sin(0.07 * n++));
            path.process(AudioBufferView{channels.data(), 1, 256, 48000}, DetectionPath::Outputs{});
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
        settings.parameters.filterMode = modes[i % 4];
        settings.highpassHz = 100 + i;
        settings.lowpassHz = 4000 - i;
        settings.slopeDbPerOctave = 12 * (1 + i % 4);
        path.publish(DetectorSetup::make(settings, i % 2 ? 44100 : 48000));
        if (i % 7 == 0) path.reset();
        (void)path.setup().filter.responseDb(1000);
        path.reclaim();
        // The levels are taken on the main thread, as the publishing tick does.
        const PendingLevels::Levels levels = path.pending().take();
        if (!std::isfinite(levels.envelopeDb) || !std::isfinite(levels.rawEnvelopeDb)) finite = false;
        if (i % 20 == 0) waitForBlocks(1);
    }
    waitForBlocks(10);
    stop = true;
    audio.join();
    EXPECT_TRUE(finite);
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
