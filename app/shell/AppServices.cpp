/*
 * Builds the services for a normal run: the shared settings, the platform's audio engines,
 * permission, device service and watcher, the system clock, and a quit action that stops Qt's
 * event loop.
 */
#include "app/shell/AppServices.h"

#include "app/platform/AudioPlatform.h"
#include "app/settings/Settings.h"

#include <QCoreApplication>

namespace hushnow {

AppServices AppServices::system(const std::optional<QString>& audioFile) {
    std::optional<std::string> file;
    // The platform layer takes a std::string, so the path is converted only when one was given.
    if (audioFile) file = audioFile->toStdString();
    return AppServices{
        &Settings::shared(),
        AudioPlatform::makeCaptureEngine(file),
        AudioPlatform::makePlaybackEngine(),
        &AudioPlatform::microphonePermission(),
        &AudioPlatform::deviceService(),
        &Clock::system(),
        std::nullopt,
        nullptr,
        LaunchAtLogin(),
        [] { QCoreApplication::quit(); },
        AudioPlatform::makeDeviceWatcher(),
    };
}

}  // namespace hushnow
