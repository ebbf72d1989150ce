#pragma once

#include "app/platform/CaptureEngine.h"

#include <optional>
#include <string>

namespace hushnow::test {

// A microphone for the panel's tests: it starts (or refuses with a message)
// and delivers nothing by itself; the test hands buffers to the monitor.
class StubCaptureEngine final : public CaptureEngine {
public:
    struct Shared {
        AudioFormat format{48000, 1};
        std::optional<std::string> startError;
        bool running = false;
    };

    explicit StubCaptureEngine(Shared& shared) : s_(shared) {}

    AudioFormat inputFormat() override { return s_.format; }
    int setInputDevice(std::uint32_t) override { return 0; }
    void installTap(int, Tap) override {}
    void removeTap() override {}
    void prepare() override {}
    std::optional<std::string> start() override {
        if (s_.startError) return s_.startError;
        s_.running = true;
        return std::nullopt;
    }
    void stop() override { s_.running = false; }
    bool isRunning() const override { return s_.running; }
    std::optional<std::string> lastError() const override { return s_.startError; }
    void setFailureHandler(QObject*, FailureHandler) override {}

private:
    Shared& s_;
};

}  // namespace hushnow::test
