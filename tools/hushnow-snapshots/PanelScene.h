#pragma once

#include "app/audio/AudioMonitor.h"
#include "app/platform/AudioDeviceService.h"
#include "app/platform/CaptureEngine.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/Settings.h"
#include "app/ui/navigation/AppNavigation.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hushnow::snapshots {

// A microphone that starts (or fails as told) and delivers nothing by
// itself: the scene hands the monitor its buffers.
class StandInMicrophone final : public CaptureEngine {
public:
    struct Behaviour {
        std::optional<std::string> startError;
        bool serverUnreachable = false;  // the format cannot be read: no sound server
        bool running = false;
    };
    explicit StandInMicrophone(Behaviour& behaviour) : b_(behaviour) {}

    AudioFormat inputFormat() override;
    int setInputDevice(std::uint32_t) override { return 0; }
    void installTap(int, Tap) override {}
    void removeTap() override {}
    void prepare() override {}
    std::optional<std::string> start() override;
    void stop() override { b_.running = false; }
    bool isRunning() const override { return b_.running; }
    std::optional<std::string> lastError() const override;
    bool lastErrorIsUnreachableServer() const override { return b_.serverUnreachable; }
    void setFailureHandler(QObject*, FailureHandler) override {}

private:
    Behaviour& b_;
};

// A monitor on a stand-in microphone with its own settings and profiles in
// a scratch folder, in simulated time, and the navigation state a popover
// would set.
class PanelScene {
public:
    explicit PanelScene(MicrophoneAuthorization permission = MicrophoneAuthorization::authorized,
                        StandInMicrophone::Behaviour behaviour = {});

    // Plays a talking room for `ticks` publishing ticks, each at the level
    // `levelDb(tick)` returns (dBFS, before weighting and filtering).
    void play(int ticks, const std::function<double(int)>& levelDb);

    Settings& settings() { return *settings_; }
    AudioMonitor& monitor() { return *monitor_; }
    AppNavigation& navigation() { return navigation_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<Settings> settings_;
    FakeMicrophonePermission permission_;
    StandInMicrophone::Behaviour behaviour_;
    ManualClock clock_{0};
    std::unique_ptr<AudioDeviceService> devices_;
    std::unique_ptr<AudioMonitor> monitor_;
    AppNavigation navigation_;
    long sample_ = 0;
};

}  // namespace hushnow::snapshots
