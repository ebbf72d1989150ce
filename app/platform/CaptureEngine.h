#pragma once

#include "engine/AudioBufferView.h"
#include "engine/AudioFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QObject;

namespace hushnow {

// The microphone side of the audio platform: one input device, one tap.
//
// Every member is called on the main thread. The tap runs on the engine's
// capture thread, which is real-time: the tap must not allocate, block or log.
class CaptureEngine {
public:
    // Called with each captured buffer, on the capture thread.
    using Tap = std::function<void(const AudioBufferView& buffer)>;
    // Called on the main thread, once per start, when a running engine stops
    // delivering on its own (server or device gone); the text says why.
    using FailureHandler = std::function<void(const std::string& reason)>;

    virtual ~CaptureEngine() = default;

    // The format of the current input, answerable before start(); while
    // running, the format of the buffers the tap gets. Unusable (zeros) when
    // it cannot be read; lastError() says why. (On the capture thread, use
    // the buffer's own sampleRate instead.)
    virtual AudioFormat inputFormat() = 0;

    // Chooses the input device by id; it takes effect at the next start().
    // 0 when accepted, non-zero when the id names no input device.
    virtual int setInputDevice(std::uint32_t deviceId) = 0;

    // Installs the tap, replacing any other. bufferFrames is the size asked
    // for; buffers may come in other sizes. Once removeTap() returns, the
    // old tap is never called again.
    virtual void installTap(int bufferFrames, Tap tap) = 0;
    virtual void removeTap() = 0;

    // Gets ready to start (connects to the sound server); never fails itself.
    virtual void prepare() = 0;
    // Starts capturing. The error text when it could not, nothing on success.
    virtual std::optional<std::string> start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Why the last operation failed, in the sound server's own words.
    virtual std::optional<std::string> lastError() const = 0;
    // Whether that failure was the sound server not answering at all, rather
    // than a device that answered without a usable format.
    virtual bool lastErrorIsUnreachableServer() const { return false; }
    // Whether the last failure reported while running was the connection
    // to the sound server breaking (it restarted or crashed), rather than
    // the device going away.
    virtual bool lastFailureLostServer() const { return false; }

    // Where to report a failure while running. The owner is held weakly:
    // once it is destroyed, reports are dropped.
    virtual void setFailureHandler(QObject* owner, FailureHandler handler) = 0;
};

}  // namespace hushnow
