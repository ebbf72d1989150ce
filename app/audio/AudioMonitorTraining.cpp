// Training: the room's band powers learned while the Train view looks, a
// recording's band powers and audio, and the profile made from the two.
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

void AudioMonitor::observeForTraining() {
    const std::optional<SpectrumFrame> frame = spectrum_.analyze(currentSampleRate());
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

void AudioMonitor::startTraining() {
    if (!status_.isRunning()) return;

    stopCapture();  // a recording already under way gives its samples back first
    captureSampleRate_ = currentSampleRate();
    captureLimitFrames_ = static_cast<std::size_t>(captureSampleRate_ * captureLimitSeconds);
    // All the room the capture thread will need, so that it never allocates.
    trainingAudio_.assign(captureLimitFrames_ + captureHeadroomFrames, 0.0f);
    capturedFill_.store(0, std::memory_order_relaxed);
    isCapturingAudio_.store(true, std::memory_order_release);

    targetAccumulator_.fill(0);
    targetCount_ = 0;
    trainingSeconds_ = 0;
    setIsTraining(true);
    trainingTimer_.start();
}

void AudioMonitor::advanceTrainingClock() { trainingSeconds_ += trainingIntervalMs / 1000.0; }

std::optional<TrainedProfile> AudioMonitor::finishTraining(const std::string& name) {
    stopCapture();
    trainingTimer_.stop();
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
    profiles_->add(*profile);
    return profile;
}

void AudioMonitor::cancelTraining() {
    stopCapture();
    std::vector<float>().swap(trainingAudio_);
    trainingTimer_.stop();
    trainingBands_.clear();
    setIsTraining(false);
}

void AudioMonitor::stopCapture() {
    if (!isCapturingAudio_.exchange(false, std::memory_order_acq_rel)) return;
    // Waits out an append that began before the flag fell; from here on the
    // capture thread leaves the samples alone.
    waitForCaptureThreadToLeaveBuffer();
    trainingAudio_.resize(capturedFill_.load(std::memory_order_acquire));
}

std::size_t AudioMonitor::capturedFrames() const {
    if (isCapturingAudio_.load(std::memory_order_acquire)) return capturedFill_.load(std::memory_order_acquire);
    return trainingAudio_.size();
}

std::optional<std::string> AudioMonitor::writeCapture(const TrainedProfile& profile) {
    if (trainingAudio_.empty()) return std::nullopt;
    const std::string name = profile.id.toString() + ".caf";
    const QString path = QDir(profiles_->recordingsFolder()).filePath(QString::fromStdString(name));

    const auto fail = [](const std::string& error) {
        Diagnostics::log("could not write capture: " + error);
        return std::nullopt;
    };
    AudioFileWriter writer;  // abandons a half-written file if it goes out of scope unfinished
    if (auto error = writer.open(path.toStdString(), captureSampleRate_)) return fail(*error);
    const auto total = static_cast<std::int64_t>(trainingAudio_.size());
    for (std::int64_t offset = 0; offset < total; offset += writeFrames) {
        if (auto error = writer.write(trainingAudio_.data() + offset, std::min(writeFrames, total - offset)))
            return fail(*error);
    }
    if (auto error = writer.finish()) return fail(*error);

    std::vector<float>().swap(trainingAudio_);
    return name;
}

void AudioMonitor::setIsTraining(bool value) {
    if (isTraining_ == value) return;
    isTraining_ = value;
    emit isTrainingChanged(value);
    emit changed();
}

}  // namespace hushnow
