#pragma once

#include "app/platform/AudioDeviceService.h"
#include "app/platform/AudioPlatform.h"
#include "app/platform/PlaybackEngine.h"
#include "dsp/PassthroughRing.h"
#include "dsp/Published.h"
#include "dsp/ToneShape.h"
#include "engine/AudioBufferView.h"
#include "engine/PassthroughPlayer.h"
#include "engine/ToneGenerator.h"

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
// A main-thread facade over two plain processors that the engine's output
// thread runs: the tone generator, whose target it publishes whole, and the
// pass-through player, which resamples the microphone from its own rate to
// the output's. The render callbacks are the only members called on the
// output thread (real-time).
// When the engine fails while passing through, it is started again after a
// back-off (0.5 s, doubling up to 30 s), and problem() says so meanwhile. A
// chosen output device that went (unplugged) is stood in for by the system's
// default output at once, problem() naming both, until
// returnToChosenOutput() finds it connected again.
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
    PassthroughRing& ring() { return passthrough_.ring(); }
    bool isPassingThrough() const { return isPassingThrough_.load(std::memory_order_relaxed); }
    // Turning it off also ends any wait to restart a failed engine.
    void setPassingThrough(bool value);
    // The rate of the audio written to the ring (the microphone's).
    double passthroughRate() const { return passthrough_.inputRate(); }
    void setPassthroughRate(double rate);

    // What is wrong with the output while passing through (the engine failed
    // and is waiting to be started again, or plays to a device standing in
    // for the chosen one); none when it plays where it should.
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
    // The chosen output may be connected again (the application watches the
    // devices): pass-through goes back to it from the default standing in.
    void returnToChosenOutput();
    bool isOnStandInOutput() const { return !standInNotice_.isEmpty(); }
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
    double targetFrequency() const { return tone_.current().frequency; }
    double targetAmplitude() const { return tone_.current().amplitude; }
    void setTargetAmplitude(double value);
    ToneShape shape() const { return tone_.current().shape; }

    // The two render callbacks (output thread). They fill every channel of
    // the buffer; the engine sums them into its one stereo output.
    void render(const AudioBufferView& buffer);
    void renderPassthrough(const AudioBufferView& buffer);

    // One value of the tone at phase p (0...1) in cycles; noiseBand advances
    // the noise generator's state.
    static double waveValue(ToneShape shape, double phase, std::uint64_t& noiseState) {
        return ToneGenerator::waveValue(shape, phase, noiseState);
    }
    static double nextNoise(std::uint64_t& noiseState) { return ToneGenerator::nextNoise(noiseState); }

    // Generator state, for tests that look at the glides (output thread).
    double currentFrequency() const { return generator_.currentFrequency(); }
    double currentAmplitude() const { return generator_.currentAmplitude(); }
    double phase() const { return generator_.phase(); }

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
    // The chosen output is not connected any more: the default stands in.
    bool standInForGoneOutput();
    std::optional<std::string> outputName(std::uint32_t id);
    void routeTo(std::uint32_t deviceId);
    void renderMix(const AudioBufferView& buffer);  // the engine's callback: both sources summed
    // n frames (at most the player's scratch) of pass-through at the output
    // rate; nothing while pass-through is off.
    const float* pullPassthrough(int frames);
    void setTone(const ToneGenerator::Target& target);

    std::unique_ptr<PlaybackEngine> engine_;
    AudioDeviceService& devices_;

    bool isAuditioning_ = false;
    bool isPlaying_ = false;
    bool started_ = false;
    bool graphBuilt_ = false;
    // Counts recordings so the completion of one that was replaced does not
    // clear the flag of the one playing now.
    std::uint64_t playbackGeneration_ = 0;

    std::atomic<bool> isPassingThrough_{false};

    std::optional<QString> problem_;
    QTimer restartTimer_;
    std::optional<std::uint32_t> routedDevice_;  // what the engine was last pointed at
    std::optional<QString> chosenOutput_;        // the uid last selected; none for the default
    std::string chosenOutputName_;               // what it was called when last connected
    QString standInNotice_;                      // why pass-through is not on the chosen output; empty when it is
    int restartDelayMs_ = firstRestartDelayMs;

    // The tone's target, replaced whole by the main thread.
    Published<ToneGenerator::Target> tone_;

    // The processors, run by the output thread.
    ToneGenerator generator_;
    PassthroughPlayer passthrough_;

    // Written only while the engine is stopped; atomic all the same, so a
    // render pulled by hand (tests) never reads half a value.
    std::atomic<double> sampleRate_{48000};
};

}  // namespace hushnow
