#pragma once

#include "app/platform/CaptureEngine.h"

#include <utility>

namespace hushnow {

// A capture engine with no device behind it: whoever owns it hands each
// buffer to the tap with deliver(), on the calling thread, so a recording
// runs through the monitor exactly on the caller's schedule.
class ManualCaptureEngine final : public CaptureEngine {
public:
    explicit ManualCaptureEngine(AudioFormat format) : format_(format) {}

    AudioFormat inputFormat() override { return format_; }
    int setInputDevice(std::uint32_t) override { return 0; }  // there is only the one input
    void installTap(int, Tap tap) override { tap_ = std::move(tap); }
    void removeTap() override { tap_ = nullptr; }
    void prepare() override {}
    std::optional<std::string> start() override {
        running_ = true;
        return std::nullopt;
    }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    std::optional<std::string> lastError() const override { return std::nullopt; }
    void setFailureHandler(QObject*, FailureHandler) override {}  // it never fails

    // Calls the tap with the buffer, if running.
    void deliver(const AudioBufferView& buffer) {
        if (running_ && tap_) tap_(buffer);
    }

private:
    AudioFormat format_;
    Tap tap_;
    bool running_ = false;
};

}  // namespace hushnow
