#pragma once

#include "app/audio/AudioOutput.h"
#include "app/audio/LevelSnapshot.h"
#include "app/audio/MonitorStatus.h"
#include "app/audio/ProfileTrainer.h"
#include "app/platform/AudioDeviceService.h"
#include "app/platform/CaptureEngine.h"
#include "app/platform/Clock.h"
#include "app/platform/MicrophonePermission.h"
#include "dsp/LevelHistory.h"
#include "dsp/SpectrumAnalyzer.h"
#include "dsp/TrainedProfile.h"
#include "engine/AudioBufferView.h"
#include "engine/AudioFormat.h"
#include "engine/DetectionPath.h"
#include "engine/DetectorSetup.h"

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
// and keeps the detector in line with the settings; its trainer learns
// trained profiles.
//
// Everything is called on the main thread except process(), which the
// capture engine's tap calls on the capture thread (real-time). The capture
// thread's work is the DetectionPath's; the monitor hands it one DetectorSetup
// whenever a detector setting, the profiles or the rate change, and takes its
// levels at every tick. The two sides share nothing but atomics, single-
// producer single-consumer rings and whole-swapped immutable objects: nothing
// the capture thread does can wait for the main thread.
class AudioMonitor : public QObject {
    Q_OBJECT

public:
    // The weight vectors of the enabled trained profiles, in list order.
    using WeightList = std::vector<std::vector<float>>;

    static constexpr int requestedBufferFrames = 512;
    static constexpr int chunkFrames = DetectionPath::chunkFrames;
    static constexpr int publishingIntervalMs = 33;  // 1/30 s, as closely as the timer counts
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
    // The last published tick.
    const LevelSnapshot& snapshot() const { return snapshot_; }
    const LevelHistory& history() const { return history_; }
    // The display analyser; it answers while at least one spectrum client is open.
    SpectrumAnalyzer& spectrum() { return spectrum_; }
    ProfileStore& profiles() { return *profiles_; }
    ProfileTrainer& trainer() { return *trainer_; }
    const ProfileTrainer& trainer() const { return *trainer_; }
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
    // notice in the status, until returnToChosenInput(); with no input at
    // all to stand in, the status says it listens to nothing (interrupted)
    // and shows no level until an input comes. A server that stops sending
    // sound for stalledInputSeconds (stopped, hung) is said so the same way,
    // rather than its last level shown as live, until sound comes again.
    void keepListeningThroughFaults() { keepsListening_ = true; }
    // The chosen input may be connected again (the application watches the
    // devices): listening goes back to it from the input standing in, or
    // from listening to nothing to it or to a default input that came.
    void returnToChosenInput();
    bool isOnStandInInput() const { return !standInNotice_.empty(); }
    // Publishing ticks further apart than this mean the machine slept (or
    // stood still): the holds start again rather than count the gap.
    static constexpr double sleepGapSeconds = 5;
    static constexpr double stalledInputSeconds = 2;
    static constexpr int firstReconnectDelayMs = 250;
    static constexpr int longestReconnectDelayMs = 4000;

    // --- Detection path ---
    // One captured buffer. Capture thread (or any one thread at a time).
    void process(const AudioBufferView& buffer);
    // One publishing tick. Main thread; the timer calls it 30 times a second.
    void pump();

    // --- Read by diagnostics and views ---
    int lastBufferFrames() const { return lastBufferFrames_.load(std::memory_order_relaxed); }
    int callbacksPerSecond() const { return callbacksPerSecond_.load(std::memory_order_relaxed); }
    CaptureEngine& captureEngine() { return *engine_; }
    // The running input's rate; 48000 while not running.
    double currentSampleRate() const;
    // The running input's channel count; 0 while not running.
    int inputChannels() const;

    // --- Detector state, for views and tests ---
    // The setup last handed to the capture thread.
    const DetectorSetup& detectorSetup() const { return path_.setup(); }
    const DetectionFilter::Design& detectionFilter() const { return path_.setup().filter; }
    const WeightList& activeWeights() const { return path_.setup().weights; }
    // The pass-through stage's smoothed linear gain.
    float appliedGain() const { return path_.appliedGain(); }
    // The capture thread's half, for tests and tools.
    const DetectionPath& detectionPath() const { return path_; }
    // Hands the detector a setup built from the settings as they are now
    // (done by itself once the current event is over, and at every start
    // and tick).
    void flushDetectorSetup();
    bool isUITimerActive() const { return uiTimer_.isActive(); }

signals:
    void statusChanged(const hushnow::MonitorStatus& status);
    void isTriggeredChanged(bool isTriggered);
    // Any published property changed, or the profile list did.
    void changed();
    // A publishing tick is done: snapshot(), history() and isTriggered() hold it.
    void published();

private:
    void installSubscriptions();

    // Capture thread.
    void countCallback();
    // Main thread: returns once the capture thread is outside the buffer it
    // was in when called (at once when it was in none).
    void waitForCaptureThreadToLeaveBuffer() const;
    // Main thread: a detector setting or the profiles changed.
    void detectorSettingsChanged();
    void publishDetectorSetup(double sampleRate);

    // Publishing (main thread).
    void startUITimer();
    void setIsTriggered(bool value);

    // Lifecycle (main thread).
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
    // Publishing (main thread): whether sound came since the last tick or
    // recently enough; says so when it stopped coming and when it is back.
    bool soundArrives(double now);
    void listenToNothing();
    void reconnect();
    void setStatus(MonitorStatus status);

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
    bool setupPending_ = false;  // a flush is queued
    SpectrumAnalyzer spectrum_;
    LevelHistory history_{LevelHistory::monitorCapacity};
    std::unique_ptr<ProfileStore> profiles_;
    ProfileTrainer* trainer_;  // a child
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
    // Odd while process() runs; setOutput() waits on it.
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
    // Listening meant, but nothing heard: no input connected, or no sound arriving.
    enum class Interruption { none, noInput, stalled };
    Interruption interruption_ = Interruption::none;
    std::uint64_t epochAtTick_ = 0;  // processEpoch_ at the last tick that saw it move
    double soundSeenAt_ = 0;         // the clock at that tick

    // Last, so it goes first: once it is gone nothing calls process().
    std::unique_ptr<CaptureEngine> engine_;
};

}  // namespace hushnow
