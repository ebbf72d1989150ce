#pragma once

#include "dsp/DetectionBands.h"
#include "dsp/TrainedProfile.h"
#include "engine/TrainingCapture.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hushnow {

class AudioMonitor;

// Learns trained profiles: the room's band powers while the Train view looks,
// a recording's band powers and audio, and the profile made from the two.
// Main thread; the capture thread only appends to capture().
class ProfileTrainer : public QObject {
    Q_OBJECT

public:
    static constexpr int clockIntervalMs = 100;
    static constexpr double captureLimitSeconds = 20;

    // Reads the monitor's display analyser, rate, state and profile store.
    explicit ProfileTrainer(AudioMonitor& monitor);

    // Learns the room (or, while recording, the sound) from one display frame.
    void observeForTraining();
    // Starts a recording; only while the monitor listens.
    void startTraining();
    // Ends the recording; the new profile (already in the store) when the
    // sound stood out from the room.
    std::optional<TrainedProfile> finishTraining(const std::string& name);
    void cancelTraining();
    // One tick of the training clock (the timer calls it every 0.1 s).
    void advanceTrainingClock();

    bool isTraining() const { return isTraining_; }
    double trainingSeconds() const { return trainingSeconds_; }
    // The band powers of the latest frame while recording; empty otherwise.
    const std::vector<double>& trainingBands() const { return trainingBands_; }
    int backgroundCount() const { return backgroundCount_; }
    int targetCount() const { return targetCount_; }
    const std::array<double, DetectionBands::count>& backgroundAccumulator() const { return backgroundAccumulator_; }
    const std::array<double, DetectionBands::count>& targetAccumulator() const { return targetAccumulator_; }
    bool isCapturingAudio() const { return capture_.isOpen(); }
    double captureSampleRate() const { return captureSampleRate_; }
    // Samples captured for the recording so far.
    std::size_t capturedFrames() const { return capture_.frames(); }
    bool isTrainingTimerActive() const { return clock_.isActive(); }

    // The door the capture thread writes the recording through.
    TrainingCapture& capture() { return capture_; }

signals:
    void isTrainingChanged(bool isTraining);

private:
    void setIsTraining(bool value);
    std::optional<std::string> writeCapture(const TrainedProfile& profile);

    AudioMonitor& monitor_;
    std::array<double, DetectionBands::count> backgroundAccumulator_{};
    std::array<double, DetectionBands::count> targetAccumulator_{};
    int backgroundCount_ = 0;
    int targetCount_ = 0;
    bool isTraining_ = false;
    double trainingSeconds_ = 0;
    std::vector<double> trainingBands_;
    QTimer clock_;
    TrainingCapture capture_;
    double captureSampleRate_ = 48000;
};

}  // namespace hushnow
