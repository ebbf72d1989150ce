#pragma once

#include "engine/AudioBufferView.h"
#include "engine/AudioFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QObject;

namespace hushnow {

// The loudspeaker side of the audio platform: a stereo output pulled from one
// render callback, and recordings played on the same device beside it.
//
// Every member is called on the main thread. The render callback runs on the
// engine's output thread, which is real-time: it must not allocate, block or
// log.
class PlaybackEngine {
public:
    // Fills every channel of the buffer (it arrives zeroed), on the output
    // thread.
    using RenderCallback = std::function<void(const AudioBufferView& buffer)>;
    // Called on the main thread, once per start, when a running engine stops
    // on its own (server or device gone); the text says why.
    using FailureHandler = std::function<void(const std::string& reason)>;
    // Called on the main thread, exactly once per recording, when it has
    // played to the end or was stopped (unless the engine is destroyed
    // before then).
    using Completion = std::function<void()>;

    virtual ~PlaybackEngine() = default;

    // The format the render callback fills: the device's rate, 2 channels.
    // Unusable (zeros) when it cannot be read; lastError() says why.
    virtual AudioFormat outputFormat() = 0;

    // The id that stands for the system's default output, followed when it
    // changes, rather than any one device.
    static constexpr std::uint32_t systemDefaultDevice = 0;

    // Chooses the output device by id; it takes effect at the next start()
    // and the next recording. 0 when accepted, non-zero when the id names no
    // output device.
    virtual int setOutputDevice(std::uint32_t deviceId) = 0;

    // May be replaced at any time; the callback in place when this returns
    // is the only one called from then on.
    virtual void setRenderCallback(RenderCallback render) = 0;

    // Starts pulling the render callback. The error text when it could not.
    virtual std::optional<std::string> start() = 0;
    // Stops the output and any recording playing.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Plays a sound file at its own rate, ending the recording playing
    // before (whose completion then fires). Does not need start(). The
    // error text when the file cannot be read or the server refuses; the
    // completion is then never called.
    virtual std::optional<std::string> playRecording(const std::string& path, Completion completion) = 0;
    virtual void stopRecording() = 0;

    // Why the last operation failed, in the sound server's own words.
    virtual std::optional<std::string> lastError() const = 0;

    // Where to report a failure while running. The owner is held weakly:
    // once it is destroyed, reports are dropped.
    virtual void setFailureHandler(QObject* owner, FailureHandler handler) = 0;
};

}  // namespace hushnow
