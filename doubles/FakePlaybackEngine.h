#pragma once

#include "app/platform/AudioFileReader.h"
#include "app/platform/PlaybackEngine.h"

#include <QTimer>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hushnow::test {

// An output engine that plays nothing: it records what it is asked, starts
// or refuses as told, and hands the render callback to the test to pull.
class FakePlaybackEngine final : public PlaybackEngine {
public:
    struct Shared {
        AudioFormat format{48000, 2};
        std::set<std::uint32_t> outputDevices;  // ids that setOutputDevice accepts
        std::optional<std::string> startError;  // start() refuses with this
        std::uint32_t device = 0;               // the device chosen last (0: the system's default)
        int starts = 0;
        int stops = 0;
        bool running = false;
        RenderCallback render;
        std::vector<std::string> played;
        Completion completion;  // of the recording playing
        FailureHandler failure;
    };

    // The test keeps `shared` to look at the engine after handing it over.
    explicit FakePlaybackEngine(Shared& shared) : s_(shared) {}

    AudioFormat outputFormat() override { return s_.format; }
    int setOutputDevice(std::uint32_t deviceId) override {
        if (deviceId != systemDefaultDevice && !s_.outputDevices.count(deviceId))
            return 560227702;  // a refusal code like the platform's
        s_.device = deviceId;
        return 0;
    }
    void setRenderCallback(RenderCallback render) override { s_.render = std::move(render); }
    std::optional<std::string> start() override {
        ++s_.starts;
        if (s_.startError) return s_.startError;
        s_.running = true;
        return std::nullopt;
    }
    void stop() override {
        ++s_.stops;
        s_.running = false;
        stopRecording();
    }
    bool isRunning() const override { return s_.running; }
    std::optional<std::string> playRecording(const std::string& path, Completion completion) override {
        AudioFileReader reader;
        if (auto error = reader.open(path)) return error;
        stopRecording();
        s_.played.push_back(path);
        s_.completion = std::move(completion);
        return std::nullopt;
    }
    void stopRecording() override { finishRecording(); }
    std::optional<std::string> lastError() const override { return std::nullopt; }
    void setFailureHandler(QObject*, FailureHandler handler) override { s_.failure = std::move(handler); }

    // The recording playing reaches its end (or was stopped): its
    // completion runs later on the main thread, as the real engine's does.
    static void finishRecording(Shared& shared) {
        if (auto completion = std::move(shared.completion)) {
            shared.completion = nullptr;
            QTimer::singleShot(0, std::move(completion));
        }
    }

private:
    void finishRecording() { finishRecording(s_); }
    Shared& s_;
};

}  // namespace hushnow::test
