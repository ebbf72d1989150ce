#pragma once

#include "app/platform/AudioBufferView.h"
#include "app/platform/AudioDeviceService.h"
#include "app/platform/AudioPlatform.h"
#include "app/platform/PlaybackEngine.h"
#include "dsp/FillSteering.h"
#include "dsp/PassthroughRing.h"
#include "dsp/ToneShape.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace hushnow {

// The program's playback side: audition and test tones, the processed
// microphone signal passed through from the monitor, and the recordings made
// while training, all on one output device with an engine of its own.
//
// Every member is called on the main thread except the two render callbacks,
// which run on the engine's output thread (real-time). The values both sides
// touch (target amplitude and frequency, shape, the pass-through flag and
// rate) are atomics; the generator and resampler state belong to the output
// thread alone.
//
// Pass-through plays the microphone at its own rate: the output thread
// resamples from the capture rate to the output's, with the ratio steered by
// the ring's fill so that the two devices' clocks drifting apart (at equal
// nominal rates too) is absorbed.
// When the engine fails while passing through, it is started again after a
// back-off (0.5 s, doubling up to 30 s), and problem() says so meanwhile.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    // The engine is injected (tests give a fake or a PulsePlaybackEngine on a
    // private server); devices: the device-property service used for
    // selectOutputDevice lookups. Nothing starts here.
    explicit AudioOutput(std::unique_ptr<PlaybackEngine> engine,
                         AudioDeviceService& devices = AudioPlatform::deviceService(), QObject* parent = nullptr);
    ~AudioOutput() override;  // stops the engine

    // A tone is meant to be sounding.
    bool isAuditioning() const { return isAuditioning_; }
    void setIsAuditioning(bool value);
    // A recording is playing.
    bool isPlaying() const { return isPlaying_; }

    // Pass-through, written by the monitor: the capture thread writes the
    // ring and the output thread reads it while the flag is on.
    PassthroughRing& ring() { return ring_; }
    bool isPassingThrough() const { return isPassingThrough_.load(std::memory_order_relaxed); }
    // Turning it off also ends any wait to restart a failed engine.
    void setPassingThrough(bool value);
    // The rate of the audio written to the ring (the microphone's).
    double passthroughRate() const { return passthroughRate_.load(std::memory_order_relaxed); }
    void setPassthroughRate(double rate);

    // What is wrong with the output while passing through (the engine failed
    // and is waiting to be started again); none when it plays.
    const std::optional<QString>& problem() const { return problem_; }
    static constexpr int firstRestartDelayMs = 500;
    static constexpr int longestRestartDelayMs = 30000;
    bool isRestartPending() const { return restartTimer_.isActive(); }

    // Builds and starts the engine once; after a failure the next call
    // tries again.
    void startIfNeeded();
    bool isStarted() const { return started_; }
    // Routes the engine to the output device with this unique id, or with
    // none to the system's default output (followed when it changes); an id
    // that names no output device leaves it where it is. A running engine is
    // restarted once, on the new device.
    void selectOutputDevice(const std::optional<QString>& uid);
    // Glides the tone generator to a frequency (Hz) at a level derived from
    // the spectrum's dB at that frequency.
    void audition(double frequency, double levelDb, ToneShape shape);
    // Fades the tone out.
    void silence();
    // A 1 kHz sine for 0.6 s.
    void testTone();
    // Plays a recording file; isPlaying while it plays.
    void play(const QString& path);
    void stopPlayback();
    // On quit: silence, stop playback, stop the engine.
    void stop();

    double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    double targetFrequency() const { return targetFrequency_.load(std::memory_order_relaxed); }
    double targetAmplitude() const { return targetAmplitude_.load(std::memory_order_relaxed); }
    void setTargetAmplitude(double value) { targetAmplitude_.store(value, std::memory_order_relaxed); }
    ToneShape shape() const { return shape_.load(std::memory_order_relaxed); }

    // The two render callbacks (output thread). They fill every channel of
    // the buffer; the engine sums them into its one stereo output.
    void render(const AudioBufferView& buffer);
    void renderPassthrough(const AudioBufferView& buffer);

    // One value of the tone at phase p (0...1) in cycles; noiseBand advances
    // the noise generator's state.
    static double waveValue(ToneShape shape, double phase, std::uint64_t& noiseState);
    // Advances the noise generator (Knuth's MMIX linear congruential
    // generator) and gives its next value, -1...1.
    static double nextNoise(std::uint64_t& noiseState);

    // Generator state, for tests that look at the glides (output thread).
    double currentFrequency() const { return currentFrequency_; }
    double currentAmplitude() const { return currentAmplitude_; }
    double phase() const { return phase_; }

signals:
    void isAuditioningChanged(bool isAuditioning);
    void isPlayingChanged(bool isPlaying);
    void problemChanged(const std::optional<QString>& problem);

private:
    void setIsPlaying(bool value);
    void setProblem(std::optional<QString> problem);
    // The engine stopped or would not start while passing through.
    void outputLost(const QString& reason);
    void restartPassthrough();
    void routeTo(std::uint32_t deviceId);
    void renderMix(const AudioBufferView& buffer);  // the engine's callback: both sources summed
    // Reads n frames (at most the scratch's size) of pass-through at the
    // output rate into the scratch; nothing while pass-through is off.
    const float* pullPassthrough(int frames);
    void resampleInto(float* out, int frames, double ratio);
    static long resamplerInput(void* self, float** data);

    std::unique_ptr<PlaybackEngine> engine_;
    AudioDeviceService& devices_;

    bool isAuditioning_ = false;
    bool isPlaying_ = false;
    bool started_ = false;
    bool graphBuilt_ = false;
    // Counts recordings so the completion of one that was replaced does not
    // clear the flag of the one playing now.
    std::uint64_t playbackGeneration_ = 0;

    PassthroughRing ring_{PassthroughRing::outputEngineCapacity, PassthroughRing::outputEngineTargetFill};
    std::atomic<bool> isPassingThrough_{false};
    std::atomic<double> passthroughRate_{0};  // 0: the output's own rate
    std::atomic<bool> resamplerResetPending_{false};

    std::optional<QString> problem_;
    QTimer restartTimer_;
    std::optional<std::uint32_t> routedDevice_;  // what the engine was last pointed at
    int restartDelayMs_ = firstRestartDelayMs;

    std::atomic<double> targetFrequency_{440};
    std::atomic<double> targetAmplitude_{0};
    std::atomic<ToneShape> shape_{ToneShape::sine};

    // Output thread only.
    static constexpr int scratchFrames = 8192;
    static constexpr int resamplerBlockFrames = 256;
    std::vector<float> passthroughScratch_ = std::vector<float>(scratchFrames, 0.0f);
    std::vector<float> resamplerInput_ = std::vector<float>(resamplerBlockFrames, 0.0f);
    struct ResamplerDeleter {
        void operator()(void* state) const;
    };
    std::unique_ptr<void, ResamplerDeleter> resampler_;  // libsamplerate's SRC_STATE
    FillSteering steering_;
    double phase_ = 0;
    double currentAmplitude_ = 0;
    double currentFrequency_ = 440;
    std::uint64_t noiseState_ = 0x12345678;

    // Written only while the engine is stopped; atomic all the same, so a
    // render pulled by hand (tests) never reads half a value.
    std::atomic<double> sampleRate_{48000};
};

}  // namespace hushnow
