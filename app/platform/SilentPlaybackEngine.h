#pragma once

#include "app/platform/PlaybackEngine.h"

namespace hushnow {

// An output that takes every request and plays nothing, never pulling its
// render callback: for the tools and benchmarks that read the pass-through
// ring themselves or only need an output to exist.
class SilentPlaybackEngine final : public PlaybackEngine {
public:
    explicit SilentPlaybackEngine(double sampleRate = 48000) : sampleRate_(sampleRate) {}

    AudioFormat outputFormat() override { return {sampleRate_, 2}; }
    int setOutputDevice(std::uint32_t) override { return 0; }
    void setRenderCallback(RenderCallback) override {}
    std::optional<std::string> start() override { return std::nullopt; }
    void stop() override {}
    bool isRunning() const override { return true; }
    std::optional<std::string> playRecording(const std::string&, Completion) override { return "no playback"; }
    void stopRecording() override {}
    std::optional<std::string> lastError() const override { return std::nullopt; }
    void setFailureHandler(QObject*, FailureHandler) override {}

private:
    double sampleRate_;
};

}  // namespace hushnow
