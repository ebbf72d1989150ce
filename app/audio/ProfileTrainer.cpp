#include "app/audio/ProfileTrainer.h"

#include "app/audio/AudioMonitor.h"
#include "app/platform/AudioFileWriter.h"
#include "app/platform/Diagnostics.h"
#include "app/settings/ProfileStore.h"

#include <QDir>

#include <algorithm>

namespace hushnow {
namespace {

// The room average covers between half and all of this many frames.
constexpr int backgroundFrameLimit = 300;
// Fewer frames of sound or of room than this teach nothing.
constexpr int minimumFrames = 11;
constexpr std::int64_t writeFrames = 4096;
// Room beyond the limit for the last block, which is appended whole and may
// carry the capture past it; no device buffer comes near this size.
constexpr std::size_t captureHeadroomFrames = 16384;

}  // namespace

ProfileTrainer::ProfileTrainer(AudioMonitor& monitor) : QObject(&monitor), monitor_(monitor) {
    clock_.setTimerType(Qt::PreciseTimer);
    clock_.setInterval(clockIntervalMs);
    connect(&clock_, &QTimer::timeout, this, &ProfileTrainer::advanceTrainingClock);
}

void ProfileTrainer::observeForTraining() {
    const std::optional<SpectrumFrame> frame = monitor_.spectrum().analyze(monitor_.currentSampleRate());
    if (!frame) return;
    if (frame->bandPowers.size() != static_cast<std::size_t>(DetectionBands::count)) return;

    if (!isTraining_) {
        for (int i = 0; i < DetectionBands::count; ++i) backgroundAccumulator_[i] += frame->bandPowers[i];
        ++backgroundCount_;
        // Halving keeps the recent past weighing most.
        if (backgroundCount_ > backgroundFrameLimit) {
            for (double& sum : backgroundAccumulator_) sum /= 2;
            backgroundCount_ /= 2;
        }
    } else {
        for (int i = 0; i < DetectionBands::count; ++i) targetAccumulator_[i] += frame->bandPowers[i];
        ++targetCount_;
        trainingBands_ = frame->bandPowers;
    }
}

void ProfileTrainer::startTraining() {
    if (!monitor_.status().isRunning()) return;

    captureSampleRate_ = monitor_.currentSampleRate();
    // All the room the capture thread will need, so that it never allocates.
    capture_.open(static_cast<std::size_t>(captureSampleRate_ * captureLimitSeconds), captureHeadroomFrames);

    targetAccumulator_.fill(0);
    targetCount_ = 0;
    trainingSeconds_ = 0;
    setIsTraining(true);
    clock_.start();
}

void ProfileTrainer::advanceTrainingClock() { trainingSeconds_ += clockIntervalMs / 1000.0; }

std::optional<TrainedProfile> ProfileTrainer::finishTraining(const std::string& name) {
    capture_.close();
    clock_.stop();
    trainingBands_.clear();
    setIsTraining(false);

    // The captured audio stays until the next start or cancel.
    if (targetCount_ < minimumFrames || backgroundCount_ < minimumFrames) return std::nullopt;

    std::vector<double> target(DetectionBands::count);
    std::vector<double> background(DetectionBands::count);
    for (int i = 0; i < DetectionBands::count; ++i) {
        target[i] = targetAccumulator_[i] / targetCount_;
        background[i] = backgroundAccumulator_[i] / backgroundCount_;
    }
    std::optional<TrainedProfile> profile = TrainedProfile::train(name, target, background);
    if (!profile) return std::nullopt;

    profile->recordingFilename = writeCapture(*profile);
    monitor_.profiles().add(*profile);
    return profile;
}

void ProfileTrainer::cancelTraining() {
    capture_.close();
    capture_.drop();
    clock_.stop();
    trainingBands_.clear();
    setIsTraining(false);
}

std::optional<std::string> ProfileTrainer::writeCapture(const TrainedProfile& profile) {
    if (capture_.frames() == 0) return std::nullopt;
    const std::vector<float>& samples = capture_.samples();
    const std::string name = profile.id.toString() + ".caf";
    const QString path = QDir(monitor_.profiles().recordingsFolder()).filePath(QString::fromStdString(name));

    const auto fail = [](const std::string& error) {
        Diagnostics::log("could not write capture: " + error);
        return std::nullopt;
    };
    AudioFileWriter writer;  // abandons a half-written file if it goes out of scope unfinished
    if (auto error = writer.open(path.toStdString(), captureSampleRate_)) return fail(*error);
    const auto total = static_cast<std::int64_t>(samples.size());
    for (std::int64_t offset = 0; offset < total; offset += writeFrames) {
        if (auto error = writer.write(samples.data() + offset, std::min(writeFrames, total - offset)))
            return fail(*error);
    }
    if (auto error = writer.finish()) return fail(*error);
    capture_.drop();
    return name;
}

void ProfileTrainer::setIsTraining(bool value) {
    if (isTraining_ == value) return;
    isTraining_ = value;
    emit isTrainingChanged(value);
}

}  // namespace hushnow
