#pragma once

#include "app/platform/CaptureEngine.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hushnow::test {

// A microphone that records what it is asked and delivers the buffers the
// test hands it, synchronously, through the installed tap.
class FakeCaptureEngine final : public CaptureEngine {
public:
    struct Shared {
        AudioFormat format{48000, 2};
        std::optional<std::string> formatError;  // inputFormat() is unusable with this error
        bool unreachableServer = false;          // ... because the server did not answer
        std::optional<std::string> startError;   // start() refuses with this
        std::set<std::uint32_t> inputDevices;    // ids setInputDevice accepts
        std::vector<std::uint32_t> deviceRequests;
        std::vector<std::string> calls;  // "installTap 512", "removeTap", "prepare", "start", "stop"
        int starts = 0;
        bool running = false;
        Tap tap;
        QPointer<QObject> failureOwner;
        FailureHandler failure;
        std::optional<std::string> lastError;
    };

    // The test keeps `shared` to look at the engine after handing it over.
    explicit FakeCaptureEngine(Shared& shared) : s_(shared) {}

    AudioFormat inputFormat() override {
        if (s_.formatError) {
            s_.lastError = s_.formatError;
            return {};
        }
        return s_.format;
    }
    int setInputDevice(std::uint32_t deviceId) override {
        s_.deviceRequests.push_back(deviceId);
        return s_.inputDevices.count(deviceId) ? 0 : 1;
    }
    void installTap(int bufferFrames, Tap tap) override {
        s_.calls.push_back("installTap " + std::to_string(bufferFrames));
        s_.tap = std::move(tap);
    }
    void removeTap() override {
        s_.calls.push_back("removeTap");
        s_.tap = nullptr;
    }
    void prepare() override { s_.calls.push_back("prepare"); }
    std::optional<std::string> start() override {
        s_.calls.push_back("start");
        ++s_.starts;
        if (s_.startError) {
            s_.lastError = s_.startError;
            return s_.startError;
        }
        s_.running = true;
        return std::nullopt;
    }
    void stop() override {
        s_.calls.push_back("stop");
        s_.running = false;
    }
    bool isRunning() const override { return s_.running; }
    std::optional<std::string> lastError() const override { return s_.lastError; }
    bool lastErrorIsUnreachableServer() const override { return s_.unreachableServer; }
    void setFailureHandler(QObject* owner, FailureHandler handler) override {
        s_.failureOwner = owner;
        s_.failure = std::move(handler);
    }

    // The device goes away while capturing: the engine stops and reports it,
    // as the real one does on the main thread.
    static void fail(Shared& s, const std::string& reason) {
        s.running = false;
        if (s.failureOwner && s.failure) s.failure(reason);
    }
    // One buffer through the tap, as the capture thread would deliver it.
    static bool deliver(Shared& s, const AudioBufferView& buffer) {
        if (!s.running || !s.tap) return false;
        s.tap(buffer);
        return true;
    }

private:
    Shared& s_;
};

}  // namespace hushnow::test
