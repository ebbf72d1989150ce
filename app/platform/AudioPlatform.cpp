/*
 * Chooses the concrete audio services: the Pulse engines, watcher and device service for the real
 * sound server, or a simulated capture engine fed from a sound file when one is given.
 */
#include "app/platform/AudioPlatform.h"

#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulseDeviceService.h"
#include "app/platform/PulseDeviceWatcher.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "app/platform/SimulatedCaptureEngine.h"
#include "app/platform/SystemMicrophonePermission.h"

namespace hushnow::AudioPlatform {

std::unique_ptr<CaptureEngine> makeCaptureEngine(const std::optional<std::string>& audioFile) {
    if (audioFile)
        return std::make_unique<SimulatedCaptureEngine>(SimulatedInput::soundFile(*audioFile),
                                                        SimulatedCaptureOptions{});
    return std::make_unique<PulseCaptureEngine>();
}

std::unique_ptr<PlaybackEngine> makePlaybackEngine() { return std::make_unique<PulsePlaybackEngine>(); }

std::unique_ptr<AudioDeviceWatcher> makeDeviceWatcher() { return std::make_unique<PulseDeviceWatcher>(); }

AudioDeviceService& deviceService() {
    // A function-local static is built once on first call, in a thread-safe way, and lives until
    // the program exits, so every caller shares one service.
    static PulseDeviceService service;
    return service;
}

MicrophonePermission& microphonePermission() {
    static SystemMicrophonePermission permission;
    return permission;
}

}  // namespace hushnow::AudioPlatform
