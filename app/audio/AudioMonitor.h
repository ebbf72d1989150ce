#pragma once

#include "app/audio/AudioOutput.h"
#include "app/audio/DetectionPath.h"
#include "app/audio/LevelSnapshot.h"
#include "app/audio/MonitorStatus.h"
#include "app/platform/AudioBufferView.h"
#include "app/platform/AudioDeviceService.h"
#include "app/platform/AudioFormat.h"
#include "app/platform/CaptureEngine.h"
#include "app/platform/Clock.h"
#include "app/platform/MicrophonePermission.h"
#include "dsp/BiquadCascade.h"
#include "dsp/DetectionBands.h"
#include "dsp/DetectionFilter.h"
#include "dsp/DetectionFilterMode.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/LevelHistory.h"
#include "dsp/SpectrumAnalyzer.h"
#include "dsp/TrainedProfile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hushnow {

class ProfileStore;
class Settings;

// The object that listens: it owns the capture engine and the detector, turns
// every captured buffer into envelope, raw envelope and peak (the detection
// path, on the capture thread), publishes them 30 times a second with the
// trigger and the level history (main thread), starts and stops listening,
// keeps the detector in line with the settings, and learns trained profiles.
//
// Everything is called on the main thread except process(), which the
// capture engine's tap calls on the capture thread (real-time). The capture
// thread's work is the DetectionPath's; the monitor hands it its parameters
// as one record and takes its levels at every tick. The two sides share
// nothing but atomics and whole-swapped immutable objects: nothing the
// capture thread does can wait for the main thread.
class AudioMonitor : public QObject {
    Q_OBJECT

public:
    // The weight vectors of the enabled trained profiles, in list order.
    using WeightList = std::vector<std::vector<float>>;

    static constexpr int requestedBufferFrames = 512;
    static constexpr int chunkFrames = DetectionPath::chunkFrames;
    static constexpr int publishingIntervalMs = 33;  // 1/30 s, as closely as the timer counts
    static constexpr int trainingIntervalMs = 100;
    static constexpr double captureLimitSeconds = 20;
    static constexpr double fallbackSampleRate = 48000;

    // The program's monitor: the shared settings, the sound server's
    // microphone, the system's permission gate and device properties, the
    // machine's clock, and the profiles in the application-support folder.
    explicit AudioMonitor(QObject* parent = nullptr);
    // A monitor on the given services (tests, tools). The profile store
    // lives in `profilesFolder` (the application-support folder when
    // absent). The references must outlive the monitor.
    AudioMonitor(Settings& settings, std::unique_ptr<CaptureEngine> engine, MicrophonePermission& permission,
                 AudioDeviceService& devices, Clock& clock, const std::optional<QString>& profilesFolder = std::nullopt,
                 QObject* parent = nullptr);
    // Stops capture (the tap is never called again) and pass-through.
    ~AudioMonitor() override;

    AudioMonitor(const AudioMonitor&) = delete;
    AudioMonitor& operator=(const AudioMonitor&) = delete;

    // --- Published state (main thread) ---
    const MonitorStatus& status() const { return status_; }
    bool isTriggered() const { return isTriggered_; }
    bool isTraining() const { return isTraining_; }
    // The last published tick.
    const LevelSnapshot& snapshot() const { return snapshot_; }
    const LevelHistory& history() const { return history_; }
    // The display analyser; it answers while at least one spectrum client is open.
    SpectrumAnalyzer& spectrum() { return spectrum_; }
    ProfileStore& profiles() { return *profiles_; }
    Settings& settings() { return settings_; }

    // --- Wiring by the application shell ---
    // The output engine for pass-through, held weakly. Replacing or clearing
    // it waits until the capture thread has left the buffer it is in, so the
    // old engine may then be destroyed; an engine must be cleared here (or
    // the monitor stopped) before it is destroyed while listening.
    void setOutput(AudioOutput* output);
    AudioOutput* output() const { return output_.data(); }
    // Called with the new trigger state after every change.
    void setOnTriggerChange(std::function<void(bool)> hook) { onTriggerChange_ = std::move(hook); }

    // Views that show the display spectrum add themselves while on screen.
    void addSpectrumClient();
    void removeSpectrumClient();  // never below 0
    int spectrumClients() const { return spectrumClients_; }

    // --- Lifecycle ---
    // Begins listening, asking for microphone access if it was never asked.
    void start();
    // Stops listening and clears the published detector state.
    void stop();
    // From now on, losing the sound server while listening is waited out
    // rather than failed: the status says the server is restarting, the
    // choice to listen is kept, and listening resumes on the same device as
    // soon as the server answers again, tried after growing delays. A chosen
    // input that goes away is replaced by the default input at once, with a
    // notice in the status, until returnToChosenInput().
    void keepListeningThroughFaults() { keepsListening_ = true; }
    // The chosen input may be connected again (the application watches the
    // devices): listening goes back to it from the input standing in.
    void returnToChosenInput();
    bool isOnStandInInput() const { return !standInNotice_.empty(); }
    // Publishing ticks further apart than this mean the machine slept (or
    // stood still): the holds start again rather than count the gap.
    static constexpr double sleepGapSeconds = 5;
    static constexpr int firstReconnectDelayMs = 250;
    static constexpr int longestReconnectDelayMs = 4000;

    // --- Detection path ---
    // One captured buffer. Capture thread (or any one thread at a time).
    void process(const AudioBufferView& buffer);
    // One publishing tick. Main thread; the timer calls it 30 times a second.
    void pump();

    // --- Training ---
    // Learns the room (or, while recording, the sound) from one display frame.
    void observeForTraining();
    void startTraining();
    // Ends the recording; the new profile (already in the store) when the
    // sound stood out from the room.
    std::optional<TrainedProfile> finishTraining(const std::string& name);
    void cancelTraining();
    // One tick of the training clock (the timer calls it every 0.1 s).
    void advanceTrainingClock();

    double trainingSeconds() const { return trainingSeconds_; }
    // The band powers of the latest frame while recording; empty otherwise.
    const std::vector<double>& trainingBands() const { return trainingBands_; }
    int backgroundCount() const { return backgroundCount_; }
    int targetCount() const { return targetCount_; }
    const std::array<double, DetectionBands::count>& backgroundAccumulator() const { return backgroundAccumulator_; }
    const std::array<double, DetectionBands::count>& targetAccumulator() const { return targetAccumulator_; }
    bool isCapturingAudio() const { return isCapturingAudio_.load(std::memory_order_acquire); }
    double captureSampleRate() const { return captureSampleRate_; }
    // Samples captured for the recording so far.
    std::size_t capturedFrames() const;

    // --- Read by diagnostics and views ---
    int lastBufferFrames() const { return lastBufferFrames_.load(std::memory_order_relaxed); }
    int callbacksPerSecond() const { return callbacksPerSecond_.load(std::memory_order_relaxed); }
    CaptureEngine& captureEngine() { return *engine_; }
    // The running input's rate; 48000 while not running.
    double currentSampleRate() const;
    // The running input's channel count; 0 while not running.
    int inputChannels() const;

    // --- Detector state, for views and tests ---
    const EnvelopeFollower& follower() const { return path_.follower(); }
    const EnvelopeFollower& rawFollower() const { return path_.rawFollower(); }
    const DetectionFilter& detectionFilter() const { return path_.detectionFilter(); }
    bool isDetectorSpectrumEnabled() const { return path_.detectorSpectrum().isEnabled(); }
    bool weightingIsActive() const { return path_.parameters().weighted; }
    std::span<const BiquadCoefficients> weightingCoefficients() const { return path_.weightingCoefficients(); }
    const WeightList& activeWeights() const { return path_.weights(); }
    // The pass-through stage's smoothed linear gain.
    float appliedGain() const { return path_.appliedGain(); }
    // The capture thread's half, for tests and tools.
    const DetectionPath& detectionPath() const { return path_; }
    // Hands the detector settings changed since the last call to the capture
    // thread as one record (done by itself once the current event is over,
    // and at every start and tick).
    void flushDetectorParameters();
    bool isUITimerActive() const { return uiTimer_.isActive(); }
    bool isTrainingTimerActive() const { return trainingTimer_.isActive(); }

signals:
    void statusChanged(const hushnow::MonitorStatus& status);
    void isTriggeredChanged(bool isTriggered);
    void isTrainingChanged(bool isTraining);
    // Any published property changed, or the profile list did.
    void changed();
    // A publishing tick is done: snapshot(), history() and isTriggered() hold it.
    void published();

private:
    void installSubscriptions();

    // Capture thread.
    void heard(const float* mono, int count) noexcept;  // the display analyser and the training capture
    void captureForTraining(const float* mono, int count) noexcept;
    void countCallback();
    // Main thread: returns once the capture thread is outside the buffer it
    // was in when called (at once when it was in none).
    void waitForCaptureThreadToLeaveBuffer() const;
    // Main thread: the detector settings have changed.
    void detectorParametersChanged();

    // Publishing (main thread).
    void startUITimer();
    void setIsTriggered(bool value);

    // Lifecycle (main thread).
    void reconfigureFollower();
    void reconfigureFilter();
    void configureFilter(double sampleRate);
    void reconfigureWeighting(double sampleRate);
    void startEngine();
    void applyInputDevice();
    void requestSmallBuffers();
    void startPassthrough();
    void halt(MonitorStatus finalStatus);
    void silence();
    void restartOnAnotherInput();
    std::optional<std::string> inputName(std::uint32_t id);
    void onPermissionAnswer(bool granted);
    void onCaptureFailure(const std::string& reason);
    void scheduleReconnect();
    void resumeAfterGap(double gapSeconds);
    void reconnect();
    void setStatus(MonitorStatus status);
    void publishActiveWeights(const std::vector<TrainedProfile>& profiles);

    // Training (main thread).
    void setIsTraining(bool value);
    void stopCapture();  // lowers the flag; the capture is the main thread's afterwards
    std::optional<std::string> writeCapture(const TrainedProfile& profile);

    // Services.
    Settings& settings_;
    MicrophonePermission& permission_;
    AudioDeviceService& devices_;
    Clock& clock_;

    // Published state (main thread).
    LevelSnapshot snapshot_;
    MonitorStatus status_;
    bool isTriggered_ = false;

    // The capture thread's work, configured from the main thread.
    DetectionPath path_;
    bool parametersPending_ = false;  // a flush is queued
    SpectrumAnalyzer spectrum_;
    LevelHistory history_{LevelHistory::monitorCapacity};
    std::unique_ptr<ProfileStore> profiles_;
    QPointer<AudioOutput> output_;
    std::atomic<AudioOutput*> passthroughOutput_{nullptr};  // what the capture thread sees of output_

    // Capture thread only.
    int callbackCount_ = 0;
    double callbackWindowStart_ = 0;

    // Shared scalars.
    std::atomic<int> lastBufferFrames_{0};
    std::atomic<bool> bufferSizeUnknown_{true};  // the first buffer after a start counts as a new size
    std::atomic<int> callbacksPerSecond_{0};
    std::atomic<double> runningSampleRate_{0};  // the capture rate while running, else 0
    // Odd while process() runs; setOutput() and the end of a recording wait on it.
    std::atomic<std::uint64_t> processEpoch_{0};

    // Lifecycle and publishing (main thread).
    QTimer uiTimer_;
    bool keepsListening_ = false;
    bool reconnecting_ = false;  // startEngine() is an attempt to reach the server again
    int reconnectDelayMs_ = firstReconnectDelayMs;
    int reconnectAttempt_ = 0;          // a scheduled attempt runs only while it is the latest
    std::optional<double> lastTickAt_;  // the clock at the last publishing tick of this run
    std::optional<double> overThresholdSince_;
    std::optional<double> underThresholdSince_;
    double peakHoldValue_ = -120;
    double peakHoldStamp_;
    std::function<void(bool)> onTriggerChange_;
    int spectrumClients_ = 0;
    AudioFormat runningFormat_;          // the format the engine was started with
    bool inputDeviceWasChosen_ = false;  // the engine was pointed at a device other than the default
    std::string chosenInputName_;        // what the chosen input was called when last connected
    std::string standInNotice_;          // why listening is not on the chosen input; empty when it is

    // Training (main thread).
    std::array<double, DetectionBands::count> backgroundAccumulator_{};
    std::array<double, DetectionBands::count> targetAccumulator_{};
    int backgroundCount_ = 0;
    int targetCount_ = 0;
    bool isTraining_ = false;
    double trainingSeconds_ = 0;
    std::vector<double> trainingBands_;
    QTimer trainingTimer_;

    // The recording's samples. The main thread sizes the list before raising
    // isCapturingAudio_; the capture thread writes past capturedFill_ and then
    // advances it, only while the flag is up; the main thread lowers the flag
    // and waits for the capture thread to leave its buffer before it touches
    // the samples again.
    std::atomic<bool> isCapturingAudio_{false};
    std::atomic<std::size_t> capturedFill_{0};
    std::vector<float> trainingAudio_;
    std::size_t captureLimitFrames_ = 0;
    double captureSampleRate_ = fallbackSampleRate;

    // Last, so it goes first: once it is gone nothing calls process().
    std::unique_ptr<CaptureEngine> engine_;
};

}  // namespace hushnow
