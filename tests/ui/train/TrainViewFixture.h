#pragma once

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "engine/AudioBufferView.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/PlaybackEngine.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "app/ui/controls/BorderedButton.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/train/RecorderBlock.h"
#include "app/ui/train/TrainView.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/StubCaptureEngine.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace hushnow::test {

// A Train view on the Train tab over a monitor on a stand-in microphone
// (the test hands it the sound), with settings and profiles in a temporary
// folder and an output engine the test chooses.
class TrainViewTest : public TemporaryXdgHome {
public:
    static constexpr double rate = 48000;
    static constexpr int framesPerTick = 2560;  // about the 50 ms of one recorder tick

    void SetUp() override {
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<StubCaptureEngine>(engine), permission,
                                                 devices, clock, profilesFolder());
        output = std::make_unique<AudioOutput>(makePlaybackEngine(), devices);
        navigation.setSelectedTab(MainTab::train);
        view = std::make_unique<TrainView>(*settings, *monitor, navigation, *output);
        view->resize(900, 740);
    }

    void TearDown() override {
        view.reset();
        output.reset();
        monitor.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    virtual std::unique_ptr<PlaybackEngine> makePlaybackEngine() = 0;

    QString profilesFolder() const { return filePath("profiles"); }
    QString recordingsFolder() const { return filePath("profiles/recordings"); }
    QStringList recordings() const { return QDir(recordingsFolder()).entryList(QDir::Files); }

    void showView() {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // One buffer of a sine, continuing the phase of the last.
    void feed(double hz, double amplitude, int frames) {
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (auto& s : samples)
            s = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * double(played++) / rate));
        float* channels[] = {samples.data()};
        // Settings changed so far reach the detector, as once the event loop has run.
        monitor->flushDetectorSetup();
        monitor->process(AudioBufferView{channels, 1, frames, rate});
    }
    // Ticks of the recorder's clock, each after 50 ms of sound.
    void ticks(int count, double hz, double amplitude) {
        for (int k = 0; k < count; ++k) {
            for (int b = 0; b < 5; ++b) feed(hz, amplitude, framesPerTick / 5);
            view->recorder()->tick();
        }
    }
    void quietRoom(int count) { ticks(count, 200, 0.01); }
    void loudSound(int count) { ticks(count, 1000, 0.5); }

    // Listening, with the room learned for a while.
    void listenInQuietRoom() {
        monitor->start();
        ASSERT_TRUE(monitor->status().isRunning());
        quietRoom(40);
    }

    // A profile recorded through the view: its name typed, Start, the sound, Stop.
    std::optional<TrainedProfile> record(const QString& name, int soundTicks = 20) {
        RecorderBlock* r = view->recorder();
        r->nameField()->setText(name);
        click(r->startButton());
        loudSound(soundTicks);
        click(r->stopButton());
        return r->lastTrained();
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

    std::unique_ptr<Settings> settings;
    FakeAudioDeviceService devices;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    ManualClock clock{0};
    StubCaptureEngine::Shared engine;
    std::unique_ptr<AudioMonitor> monitor;
    std::unique_ptr<AudioOutput> output;
    AppNavigation navigation;
    std::unique_ptr<TrainView> view;
    long played = 0;
};

}  // namespace hushnow::test
