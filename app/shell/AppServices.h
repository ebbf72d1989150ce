#pragma once

#include "app/overlay/Chime.h"
#include "app/platform/AudioDeviceService.h"
#include "app/platform/AudioDeviceWatcher.h"
#include "app/platform/CaptureEngine.h"
#include "app/platform/Clock.h"
#include "app/platform/LaunchAtLogin.h"
#include "app/platform/MicrophonePermission.h"
#include "app/platform/PlaybackEngine.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace hushnow {

class Settings;

// What the application is built from: the settings, the audio devices and
// the system services. The program takes the real ones; tests replace some.
struct AppServices {
    Settings* settings;  // outlives the application
    std::unique_ptr<CaptureEngine> captureEngine;
    std::unique_ptr<PlaybackEngine> playbackEngine;
    MicrophonePermission* permission;       // outlives the application
    AudioDeviceService* devices;            // outlives the application
    Clock* clock;                           // the monitor's; outlives the application
    std::optional<QString> profilesFolder;  // the application-support folder when absent
    std::unique_ptr<Chime> chime;           // the desktop's event sound when null
    LaunchAtLogin loginItem;
    std::function<void()> quit;  // ends the event loop
    // The sound server's device events, followed for the whole run so that a
    // changed microphone or volume marks calibrated readouts everywhere;
    // without one the Settings tab follows the devices while it exists.
    std::unique_ptr<AudioDeviceWatcher> deviceWatcher;

    // The user's settings, the sound server (or, with `audioFile`, that file
    // as the microphone), the system's clock and services.
    static AppServices system(const std::optional<QString>& audioFile);
};

}  // namespace hushnow
