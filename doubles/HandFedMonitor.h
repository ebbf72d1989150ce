#pragma once

// A monitor fed by hand with a voice-like room, for the benchmarks and tools
// that drive views without a sound server.
#include "app/audio/AudioMonitor.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/SimulatedCaptureEngine.h"
#include "app/settings/Settings.h"
#include "doubles/NoAudioDevices.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace hushnow::test {

// A monitor that is never started: hearAt() feeds it the next 1/30 s of a
// voice at a level and publishes, as one tick of the running monitor does,
// so every call brings a new snapshot, history sample and spectrum input.
struct HandFedMonitor {
    QTemporaryDir folder;
    Settings settings{folder.filePath("settings.json")};
    FakeMicrophonePermission permission;
    NoAudioDevices devices;
    ManualClock clock;
    AudioMonitor monitor{settings,   std::make_unique<SimulatedCaptureEngine>(SimulatedInput::signal({})),
                         permission, devices,
                         clock,      folder.filePath("profiles")};
    std::vector<float> buffer = std::vector<float>(1600);
    long sampleIndex = 0;

    void hearAt(double levelDb) {
        const double amplitude = std::pow(10.0, levelDb / 20);
        for (float& x : buffer) {
            const double t = static_cast<double>(sampleIndex++) / 48000;
            x = static_cast<float>(amplitude * (std::sin(2 * std::numbers::pi * 180 * t) +
                                                0.5 * std::sin(2 * std::numbers::pi * 540 * t) +
                                                0.3 * std::sin(2 * std::numbers::pi * 1260 * t)));
        }
        float* channels[] = {buffer.data()};
        monitor.flushDetectorSetup();
        monitor.process(AudioBufferView{channels, 1, static_cast<int>(buffer.size()), 48000});
        clock.advance(1.0 / 30);
        monitor.pump();
    }
};

}  // namespace hushnow::test
