#pragma once

#include "app/platform/MainThreadRelay.h"
#include "app/platform/PlaybackEngine.h"
#include "app/platform/PulseConnection.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace hushnow {

// Plays through a PulseAudio sink (or PipeWire's PulseAudio service).
//
// The output is one stereo 32-bit float stream at the sink's rate; its write
// callback, on the connection's loop thread (the output thread), pulls the
// render callback in pieces of at most 4096 frames into buffers made at
// start and interleaves them into the server's memory. Its buffer is the
// size asked for the device through setBufferFrameSize, else 1024 frames,
// twice over.
//
// A recording is read whole into memory on the main thread and plays on a
// stream of its own at the file's rate and channel count; the server
// resamples and mixes it with the output.
class PulsePlaybackEngine final : public PlaybackEngine {
public:
    // server: a PulseAudio server address; empty for the usual one.
    explicit PulsePlaybackEngine(std::string server = {});
    ~PulsePlaybackEngine() override;

    AudioFormat outputFormat() override;
    int setOutputDevice(std::uint32_t deviceId) override;
    void setRenderCallback(RenderCallback render) override;
    std::optional<std::string> start() override;
    void stop() override;
    bool isRunning() const override;
    std::optional<std::string> playRecording(const std::string& path, Completion completion) override;
    void stopRecording() override;
    std::optional<std::string> lastError() const override;
    void setFailureHandler(QObject* owner, FailureHandler handler) override;

private:
    struct Recording;

    std::optional<std::string> connectIfNeeded();
    std::optional<std::string> failWith(std::string error);
    void closeStream();                          // lock held
    void closeRecording();                       // lock held
    void finishRecording(Recording& recording);  // lock held, any thread

    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onRecordingState(pa_stream* stream, void* recording);
    static void onRecordingWritable(pa_stream* stream, std::size_t bytes, void* recording);
    static void onRecordingDrained(pa_stream* stream, int success, void* recording);
    void render(float* interleaved, int frames);    // loop thread
    void reportFailure(const std::string& reason);  // loop thread, lock held

    std::string server_;
    MainThreadRelay relay_;
    std::unique_ptr<PulseConnection> connection_;
    std::string deviceName_;  // empty: the server's default sink
    std::optional<std::string> lastError_;

    // Shared with the loop thread: changed on the main thread only with the
    // loop lock held (or while no stream exists).
    RenderCallback render_;
    pa_stream* stream_ = nullptr;
    std::vector<float> scratch_;
    std::vector<float*> channels_;
    double sampleRate_ = 0;
    bool failureReported_ = false;
    std::atomic<bool> running_{false};
    std::unique_ptr<Recording> recording_;
};

}  // namespace hushnow
