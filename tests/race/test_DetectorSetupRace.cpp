// Every built-in preset applied on the main thread while the capture thread
// runs buffer after buffer: after each buffer, the detector's processors must
// hold exactly the setup of one preset, never a mix of two.
#include "app/audio/DetectorSettingsReader.h"
#include "app/settings/Settings.h"
#include "dsp/Preset.h"
#include "engine/DetectionPath.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace hushnow {
namespace {

constexpr double rate = 48000;

TEST(DetectorSetupRace, APresetIsNeverSeenHalfApplied) {
    QTemporaryDir home;
    Settings settings(home.filePath("settings.json"));
    // Custom corners that differ from the voice band, so a filter left from
    // another preset would show.
    settings.setSidechainHighpassHz(150);
    settings.setSidechainLowpassHz(6000);

    // What each preset makes, worked out before the race.
    std::vector<DetectorSetup> expected;
    for (const Preset& preset : Preset::builtIn()) {
        settings.apply(preset);
        expected.push_back(DetectorSetup::make(DetectorSettingsReader::read(settings, {}), rate));
    }
    ASSERT_GE(expected.size(), 2u);

    DetectionPath path;
    path.prepare(1024);
    path.publish(expected.front());

    std::vector<float> samples(512);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * float(std::sin(0.05 * double(i)));
    std::array<float*, 1> channels{samples.data()};
    const AudioBufferView buffer{channels.data(), 1, static_cast<int>(samples.size()), rate};

    std::atomic<bool> done{false};
    std::atomic<long> buffers{0};
    std::atomic<long> mixed{0};
    std::thread capture([&] {
        while (!done.load(std::memory_order_acquire)) {
            path.process(buffer, DetectionPath::Outputs{});
            bool matches = false;
            for (const DetectorSetup& e : expected) {
                matches = matches ||
                          (path.adoptedParameters() == e.parameters && path.follower().setup() == e.follower &&
                           path.rawFollower().setup() == e.follower && path.detectionFilter().design() == e.filter);
            }
            if (!matches) mixed.fetch_add(1, std::memory_order_relaxed);
            buffers.fetch_add(1, std::memory_order_relaxed);
        }
    });

    for (int round = 0; round < 60; ++round) {
        for (const Preset& preset : Preset::builtIn()) {
            settings.apply(preset);
            path.publish(DetectorSetup::make(DetectorSettingsReader::read(settings, {}), rate));
            path.reclaim();
        }
        // Let the capture thread see each round.
        const long before = buffers.load(std::memory_order_relaxed);
        while (buffers.load(std::memory_order_relaxed) == before) std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    capture.join();

    EXPECT_GT(buffers.load(), 60);
    EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
}  // namespace hushnow
