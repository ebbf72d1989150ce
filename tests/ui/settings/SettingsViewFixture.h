#pragma once

#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/audio/CalibrationWatchdog.h"
#include "app/audio/DeviceWatch.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/LaunchAtLogin.h"
#include "app/settings/Settings.h"
#include "app/ui/navigation/AppNavigation.h"
#include "app/ui/settings/SettingsView.h"
#include "doubles/FakePlaybackEngine.h"
#include "doubles/FakeAudioDeviceService.h"
#include "tests/support/TemporaryXdgHome.h"
#include "tests/ui/StubCaptureEngine.h"
#include "tests/ui/settings/FakeDeviceWatcher.h"

#include <QComboBox>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace hushnow {

// The Settings view over stand-ins: a microphone that starts and is fed by
// the test, an output engine that plays nothing, device lists the test
// announces, and settings, profiles and the autostart folder in a temporary
// home.
class SettingsViewTest : public TemporaryXdgHome {
public:
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        settings = std::make_unique<Settings>(filePath("settings.json"));
        monitor = std::make_unique<AudioMonitor>(*settings, std::make_unique<test::StubCaptureEngine>(engine),
                                                 permission, deviceService, clock, filePath("profiles"));
        output = std::make_unique<AudioOutput>(std::make_unique<test::FakePlaybackEngine>(playback), deviceService);
        devices = std::make_unique<DeviceWatch>(std::make_unique<test::FakeDeviceWatcher>(watcher));
        watchdog = std::make_unique<CalibrationWatchdog>(*settings, *devices);
        loginItem = std::make_unique<LaunchAtLogin>(makeProgram(), configHome() + "/autostart/hushnow.desktop");
    }

    void TearDown() override {
        view.reset();
        watchdog.reset();
        devices.reset();
        monitor.reset();
        output.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    SettingsView& build() {
        view = std::make_unique<SettingsView>(SettingsView::Services{*settings, *monitor, navigation, *output,
                                                                     *loginItem, devices.get(), watchdog.get()});
        view->resize(700, 900);
        return *view;
    }

    void show() {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The server lists these devices (sources first, then sinks).
    void serverLists(std::vector<WatchedAudioDevice> list, std::optional<std::string> defaultInput = std::nullopt,
                     std::optional<std::string> defaultOutput = std::nullopt) {
        watcher.handlers.listed(
            WatchedAudioDevices{std::move(list), std::move(defaultInput), std::move(defaultOutput)});
    }

    // A detector that shows a constant input as its own level at once.
    void useInstantPeakDetector() {
        settings->setWeighting(LevelWeighting::flat);
        settings->setMode(DetectorMode::peak);
        settings->setAttackMs(0.01);
        settings->setReleaseMs(0.01);
    }

    // One buffer of a constant input at `db`, then one publishing tick.
    void hear(double db) {
        std::vector<float> samples(512, static_cast<float>(std::pow(10.0, db / 20)));
        float* channels[] = {samples.data()};
        // Settings changed so far reach the detector, as once the event loop has run.
        monitor->flushDetectorSetup();
        monitor->process(AudioBufferView{channels, 1, 512, 48000});
        clock.advance(1.0 / 30);
        monitor->pump();
    }

    static QStringList titles(const QComboBox* picker) {
        QStringList list;
        for (int i = 0; i < picker->count(); ++i) list << picker->itemText(i);
        return list;
    }

    static void choose(QComboBox* picker, int index) {
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }

    QString makeProgram() {
        const QString file = filePath("hushnow");
        writeFile(file, QByteArrayLiteral("#!/bin/sh\n"));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return file;
    }

    std::unique_ptr<Settings> settings;
    test::FakeAudioDeviceService deviceService;
    FakeMicrophonePermission permission{MicrophoneAuthorization::authorized};
    ManualClock clock{0};
    test::StubCaptureEngine::Shared engine;
    test::FakePlaybackEngine::Shared playback;
    test::FakeDeviceWatcher::Shared watcher;
    std::unique_ptr<AudioMonitor> monitor;
    std::unique_ptr<AudioOutput> output;
    std::unique_ptr<DeviceWatch> devices;
    std::unique_ptr<CalibrationWatchdog> watchdog;
    std::unique_ptr<LaunchAtLogin> loginItem;
    AppNavigation navigation;
    std::unique_ptr<SettingsView> view;
};

}  // namespace hushnow
