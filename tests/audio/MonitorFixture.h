#pragma once

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/AppPaths.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "doubles/FakeCaptureEngine.h"
#include "doubles/FakePlaybackEngine.h"
#include "tests/audio/TestSignal.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace hushnow::test {

// A monitor on fakes: a capture engine the test feeds, a scriptable
// microphone permission, a device list, a manual clock, settings and
// profiles in a temporary folder (which also holds the diagnostics log).
class MonitorTest : public TemporaryXdgHome {
protected:
    void SetUp() override {
        TestApplication::ensure();
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
        // Unweighted unless a test weights it, so that levels read plainly.
        settings->setWeighting(LevelWeighting::flat);
        devices.records = {
            {7, "builtin-mic", "Built-in Microphone", 2, 0},
            {8, "usb-mic", "USB Microphone", 1, 0},
            {21, "desk", "Desk speakers", 0, 2},
        };
        devices.defaultInput = 7;
        engine.inputDevices = {7, 8};
        playback.outputDevices = {21};
        makeMonitor();
    }

    void TearDown() override {
        monitor.reset();
        output.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    void makeMonitor() {
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<FakeCaptureEngine>(engine), permission,
                                                 devices, clock, filePath("profiles"));
    }

    AudioOutput& attachOutput() {
        output = std::make_unique<AudioOutput>(std::make_unique<FakePlaybackEngine>(playback), devices);
        monitor->setOutput(output.get());
        return *output;
    }

    void startListening() {
        monitor->start();
        ASSERT_EQ(monitor->status(), MonitorStatus::running());
    }

    // A detector that follows its input at once (peak, 0.01 ms both ways),
    // so a constant input shows as its own level.
    void useInstantPeakDetector() {
        settings->setMode(DetectorMode::peak);
        settings->setAttackMs(0.01);
        settings->setReleaseMs(0.01);
    }

    // Settings changed since the last buffer reach the capture side first, as
    // they would once the event loop has run.
    void feed(TestSignal& signal, double sampleRate = 48000) {
        monitor->flushDetectorSetup();
        monitor->process(signal.view(sampleRate));
    }
    // The detector's setup once the settings changed so far have reached it,
    // as they do once the event loop has run.
    const DetectorSetup& setup() {
        monitor->flushDetectorSetup();
        return monitor->detectorSetup();
    }
    void tickAt(double seconds) {
        clock.set(seconds);
        monitor->pump();
    }

    QStringList logLines() const {
        QFile file(AppPaths::logFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log's lines that contain `text`.
    QStringList logLinesWith(const QString& text) const { return logLines().filter(text); }

    std::unique_ptr<Settings> settings;
    FakeAudioDeviceService devices;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    ManualClock clock{0};
    FakeCaptureEngine::Shared engine;
    FakePlaybackEngine::Shared playback;
    std::unique_ptr<AudioOutput> output;  // before the monitor, so it goes after it
    std::unique_ptr<AudioMonitor> monitor;
};

}  // namespace hushnow::test
