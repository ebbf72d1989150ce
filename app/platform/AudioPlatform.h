#pragma once

#include "app/platform/AudioDeviceService.h"
#include "app/platform/AudioDeviceWatcher.h"
#include "app/platform/CaptureEngine.h"
#include "app/platform/MicrophonePermission.h"
#include "app/platform/PlaybackEngine.h"

#include <memory>
#include <optional>
#include <string>

namespace hushnow {

// The real audio services, for the program to start from. Main thread.
namespace AudioPlatform {

// The microphone: the sound server's input, or with a file (the program's
// --audio-file PATH) that file played in real time, looping, as the input.
std::unique_ptr<CaptureEngine> makeCaptureEngine(const std::optional<std::string>& audioFile = std::nullopt);
std::unique_ptr<PlaybackEngine> makePlaybackEngine();
// Watches the sound server's devices in the background.
std::unique_ptr<AudioDeviceWatcher> makeDeviceWatcher();

// Process-wide services, made on first use.
AudioDeviceService& deviceService();
MicrophonePermission& microphonePermission();

}  // namespace AudioPlatform
}  // namespace hushnow
