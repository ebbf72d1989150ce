/*
 * Plays tones, microphone audio passed through from the monitor, and recordings through one
 * injected playback engine. The main thread publishes a whole tone target and flips the
 * pass-through flag; the engine's output thread calls renderMix, which renders the tone and adds
 * what the pass-through player pulls from the ring. Sound needs startIfNeeded first, and routeTo
 * stops a running engine and starts it again on the new device. An engine failure while passing
 * through either hands over to the default output, when the chosen device is no longer listed, or
 * arms the single-shot restart timer, whose delay outputLost doubles up to a cap.
 */
#include "app/audio/AudioOutput.h"

#include "app/audio/AudioDevices.h"
#include "engine/FlushDenormals.h"
#include "app/platform/AudioFileReader.h"
#include "app/platform/Diagnostics.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace hushnow {
namespace {

// Used when the engine reports no positive rate; render and pass-through both read the stored
// rate.
constexpr double fallbackSampleRate = 48000;
// Audition frequencies are clamped into this range before they reach the glide.
constexpr double lowestFrequency = 20;
constexpr double highestFrequency = 18000;
constexpr double testToneFrequency = 1000;
constexpr double testToneAmplitude = 0.15;
// How long the test tone sounds before its timer sets the amplitude back to zero.
constexpr auto testToneLength = std::chrono::milliseconds(600);

}  // namespace

AudioOutput::AudioOutput(std::unique_ptr<PlaybackEngine> engine, AudioDeviceService& devices, QObject* parent)
    : QObject(parent),
      engine_(std::move(engine)),
      devices_(devices),
      tone_(std::make_unique<const ToneGenerator::Target>()) {
    // An engine that stops on its own (server or device gone) is started
    // afresh by the next thing that needs sound; pass-through does not wait
    // for that and starts it again itself.
    engine_->setFailureHandler(this, [this](const std::string& reason) {
        // A cleared flag lets the next startIfNeeded try again.
        started_ = false;
        // A gone chosen device is replaced by the default at once, so no back-off is started.
        if (isPassingThrough() && standInForGoneOutput()) return;
        if (isPassingThrough())
            outputLost(QString::fromStdString(reason));
        else
            Diagnostics::log("output engine failed: " + reason);
    });
    // Each failure arms exactly one retry; outputLost starts it again with a longer delay.
    restartTimer_.setSingleShot(true);
    connect(&restartTimer_, &QTimer::timeout, this, &AudioOutput::restartPassthrough);
    if (!passthrough_.hasResampler()) Diagnostics::log(QStringLiteral("no resampler for pass-through"));
}

AudioOutput::~AudioOutput() {
    // No render call may arrive once the members it uses start to go.
    engine_->stop();
    // Clearing the callback after stopping means no render can reach members that are being
    // destroyed.
    engine_->setRenderCallback(nullptr);
}

void AudioOutput::setIsAuditioning(bool value) {
    if (isAuditioning_ == value) return;
    isAuditioning_ = value;
    emit isAuditioningChanged(value);
}

void AudioOutput::setIsPlaying(bool value) {
    if (isPlaying_ == value) return;
    isPlaying_ = value;
    emit isPlayingChanged(value);
}

// The player restarts only on the change from off to on, so a repeated true keeps what is already
// buffered.
void AudioOutput::setPassingThrough(bool value) {
    if (value && !isPassingThrough()) passthrough_.restart();
    isPassingThrough_.store(value, std::memory_order_relaxed);
    if (!value) {
        restartTimer_.stop();
        // Turning pass-through off resets the back-off, so the next failure again waits 0.5 s.
        restartDelayMs_ = firstRestartDelayMs;
        setProblem(std::nullopt);
    } else if (!standInNotice_.isEmpty() && !problem_) {
        setProblem(standInNotice_);
    }
}

void AudioOutput::setPassthroughRate(double rate) { passthrough_.setInputRate(rate); }

// Equal targets publish nothing; a new target is always a fresh object, so the output thread never
// reads a half-written one.
void AudioOutput::setTone(const ToneGenerator::Target& target) {
    if (target == tone_.current()) return;
    tone_.publish(std::make_unique<const ToneGenerator::Target>(target));
}

void AudioOutput::setTargetAmplitude(double value) {
    ToneGenerator::Target target = tone_.current();
    target.amplitude = value;
    setTone(target);
}

void AudioOutput::setProblem(std::optional<QString> problem) {
    if (problem_ == problem) return;
    problem_ = std::move(problem);
    emit problemChanged(problem_);
}

// The message uses the delay before doubling. From 500 ms the waits run 0.5, 1, 2, 4, 8, 16 s,
// then stay at 30 s.
void AudioOutput::outputLost(const QString& reason) {
    const int delay = restartDelayMs_;
    restartDelayMs_ = std::min(2 * restartDelayMs_, longestRestartDelayMs);
    const QString seconds = QString::number(delay / 1000.0, 'g', 3);
    Diagnostics::log(QStringLiteral("pass-through output failed: %1; trying again in %2 s").arg(reason, seconds));
    setProblem(QStringLiteral("The output stopped: %1. Trying again in %2 s.").arg(reason, seconds));
    restartTimer_.start(delay);
}

void AudioOutput::restartPassthrough() {
    // Something else may already have restarted the engine, or pass-through may have been turned
    // off in the meantime.
    if (!isPassingThrough() || started_) return;
    // What piled up meanwhile would only come out late.
    ring().reset();
    startIfNeeded();
}

void AudioOutput::startIfNeeded() {
    if (started_) return;
    const AudioFormat format = engine_->outputFormat();
    // The rate is stored before the engine starts, because render reads it without a lock.
    sampleRate_.store(format.sampleRate > 0 ? format.sampleRate : fallbackSampleRate, std::memory_order_relaxed);
    if (!graphBuilt_) {
        // Built once; a restart after a device change keeps it.
        engine_->setRenderCallback([this](const AudioBufferView& buffer) { renderMix(buffer); });
        graphBuilt_ = true;
    }
    if (auto error = engine_->start()) {
        if (isPassingThrough())
            outputLost(QString::fromStdString(*error));
        else
            Diagnostics::log("output engine failed: " + *error);
        return;
    }
    started_ = true;
    restartTimer_.stop();
    restartDelayMs_ = firstRestartDelayMs;
    if (problem_ && problem_ != standInNotice_) {
        Diagnostics::log(QStringLiteral("pass-through output playing again"));
        setProblem(standInNotice_.isEmpty() ? std::nullopt : std::optional<QString>(standInNotice_));
    }
    // The channel count only feeds the log line.
    const int channels = format.channelCount > 0 ? format.channelCount : 2;
    Diagnostics::log(QString::asprintf("output engine started at %.0f Hz, %d ch", sampleRate(), channels));
}

void AudioOutput::selectOutputDevice(const std::optional<QString>& uid) {
    // The same choice while its device is away: the default keeps standing in.
    if (uid && uid == chosenOutput_ && !standInNotice_.isEmpty() &&
        !AudioDevices::outputDeviceID(uid->toStdString(), devices_))
        return;
    chosenOutput_ = uid;
    if (!standInNotice_.isEmpty()) {
        standInNotice_.clear();
        if (problem_ && !restartTimer_.isActive()) setProblem(std::nullopt);
    }
    if (!uid) {
        // The system's default: the engine lets go of the device it had.
        routeTo(PlaybackEngine::systemDefaultDevice);
        return;
    }
    const auto id = AudioDevices::outputDeviceID(uid->toStdString(), devices_);
    if (!id) return;
    if (const auto name = outputName(*id)) chosenOutputName_ = *name;
    routeTo(*id);
}

// Only records with output channels count, so an input-only device with the same id gives no name.
std::optional<std::string> AudioOutput::outputName(std::uint32_t id) {
    for (const AudioDeviceRecord& record : devices_.devices())
        if (record.id == id && record.outputChannels > 0) return record.name;
    return std::nullopt;
}

bool AudioOutput::standInForGoneOutput() {
    // It acts once: while a notice is up it returns false and the failure falls through to the
    // back-off.
    if (!chosenOutput_ || !standInNotice_.isEmpty()) return false;
    // Still listed: the engine failed for another reason. Nothing listed at
    // all: the server itself is away, and the chosen device with it.
    if (AudioDevices::outputDeviceID(chosenOutput_->toStdString(), devices_) || devices_.devices().empty())
        return false;
    // The last known name is preferred to the raw uid in the notice.
    const std::string chosen = chosenOutputName_.empty() ? chosenOutput_->toStdString() : chosenOutputName_;
    std::string standIn = "the default output";
    if (const auto id = devices_.defaultOutputDevice())
        if (const auto name = outputName(*id)) standIn = *name;
    standInNotice_ = QString::fromStdString(chosen + " is not connected: passing through to " + standIn + " instead");
    Diagnostics::log("pass-through output " + chosen + " went away: the default output stands in");
    routeTo(PlaybackEngine::systemDefaultDevice);
    startIfNeeded();
    // If the default would not start either, startIfNeeded has already set a back-off problem
    // through outputLost.
    if (started_) setProblem(standInNotice_);
    return true;
}

void AudioOutput::returnToChosenOutput() {
    if (standInNotice_.isEmpty() || !chosenOutput_) return;
    const auto id = AudioDevices::outputDeviceID(chosenOutput_->toStdString(), devices_);
    if (!id) return;
    Diagnostics::log(QStringLiteral("the chosen output is connected again: passing through to it"));
    standInNotice_.clear();
    if (problem_ && !restartTimer_.isActive()) setProblem(std::nullopt);
    if (const auto name = outputName(*id)) chosenOutputName_ = *name;
    routeTo(*id);
    // Pass-through may have been stopped or waiting on a back-off; this starts it on the returned
    // device.
    if (isPassingThrough() && !started_) startIfNeeded();
}

void AudioOutput::routeTo(std::uint32_t deviceId) {
    // Already there (pass-through starting on the device it plays on): no
    // restart, no gap.
    if (routedDevice_ == deviceId && !restartTimer_.isActive()) return;
    const bool wasStarted = started_;
    if (wasStarted) {
        engine_->stop();
        started_ = false;
    }
    // routedDevice_ changes only when the engine accepted the device, so a failed switch is tried
    // again next time.
    if (const int status = engine_->setOutputDevice(deviceId); status != 0)
        Diagnostics::log(QStringLiteral("could not select output device: %1").arg(status));
    else
        routedDevice_ = deviceId;
    if (isPassingThrough()) ring().reset();  // the new device starts at the target latency
    // A device that failed is left behind: the new one is tried at once.
    if (wasStarted || restartTimer_.isActive()) {
        restartTimer_.stop();
        startIfNeeded();
    }
}

void AudioOutput::audition(double frequency, double levelDb, ToneShape shape) {
    startIfNeeded();
    ToneGenerator::Target target = tone_.current();
    target.shape = shape;
    // A value that is not a number would stick in the glide for good.
    if (!std::isnan(frequency)) target.frequency = std::clamp(frequency, lowestFrequency, highestFrequency);
    // The level maps to an amplitude: -80 dB or lower, or NaN, gives 0.02; -40 dB gives t = 0.5,
    // so 0.5·0.22+0.02 = 0.13; 0 dB or above caps at 0.24.
    const double t = (levelDb + 80) / 80;
    target.amplitude = (std::isnan(t) || t <= 0) ? 0.02 : std::min(t, 1.0) * 0.22 + 0.02;
    setTone(target);
    if (!isAuditioning_) setIsAuditioning(true);
}

void AudioOutput::silence() {
    setTargetAmplitude(0);
    setIsAuditioning(false);
}

void AudioOutput::testTone() {
    startIfNeeded();
    setTone({testToneFrequency, testToneAmplitude, ToneShape::sine});
    setIsAuditioning(true);
    // Because the timer has this as its context, it does not fire after the object is gone.
    QTimer::singleShot(testToneLength, this, [this] {
        setTargetAmplitude(0);
        if (isAuditioning_) setIsAuditioning(false);
    });
}

void AudioOutput::play(const QString& path) {
    startIfNeeded();
    {
        // The reader is opened only to check the file can be read; the scope closes it before
        // playback opens the file.
        AudioFileReader reader;
        if (reader.open(path.toStdString())) {
            Diagnostics::log("could not read recording at " + QFileInfo(path).fileName());
            return;
        }
    }
    // The recording this one replaces completes later; its completion must
    // not clear the flag of this one.
    const std::uint64_t generation = ++playbackGeneration_;
    engine_->stopRecording();
    // The completion may come after this object is destroyed; QPointer turns self into null then.
    QPointer<AudioOutput> self(this);
    auto finished = [self, generation] {
        if (self && self->playbackGeneration_ == generation) self->setIsPlaying(false);
    };
    if (auto error = engine_->playRecording(path.toStdString(), std::move(finished))) {
        Diagnostics::log("could not play recording at " + QFileInfo(path).fileName() + ": " +
                         QString::fromStdString(*error));
        setIsPlaying(false);
        return;
    }
    setIsPlaying(true);
}

void AudioOutput::stopPlayback() {
    // Bumping the generation turns any pending completion into a no-op.
    ++playbackGeneration_;
    engine_->stopRecording();
    setIsPlaying(false);
}

void AudioOutput::stop() {
    silence();
    stopPlayback();
    engine_->stop();
    // Clearing the flag lets a later startIfNeeded start the engine again.
    started_ = false;
}

void AudioOutput::render(const AudioBufferView& buffer) {
    // Denormals are flushed while this render runs.
    FlushDenormals flush;
    const auto target = tone_.read();
    generator_.render(*target, sampleRate_.load(std::memory_order_relaxed), buffer);
}

const float* AudioOutput::pullPassthrough(int frames) {
    // A null result tells callers to output silence, or to stop adding.
    if (!isPassingThrough_.load(std::memory_order_relaxed) || frames <= 0) return nullptr;
    return passthrough_.pull(frames, sampleRate_.load(std::memory_order_relaxed));
}

void AudioOutput::renderPassthrough(const AudioBufferView& buffer) {
    FlushDenormals flush;
    // Large buffers are pulled in chunks of at most the player's scratch size; with a 256-frame
    // scratch, 600 frames come as 256, 256 and 88. The same mono samples go to every channel.
    for (int offset = 0; offset < std::max(buffer.frameCount, 0); offset += PassthroughPlayer::scratchFrames) {
        const int frames = std::min(PassthroughPlayer::scratchFrames, buffer.frameCount - offset);
        const float* samples = pullPassthrough(frames);
        const auto bytes = sizeof(float) * static_cast<std::size_t>(frames);
        for (int c = 0; c < buffer.channelCount; ++c) {
            if (samples)
                std::memcpy(buffer.channels[c] + offset, samples, bytes);
            else
                std::memset(buffer.channels[c] + offset, 0, bytes);
        }
    }
}

// The tone fills every channel first and pass-through is added on top; at the first null pull the
// rest of the buffer keeps the tone alone.
void AudioOutput::renderMix(const AudioBufferView& buffer) {
    FlushDenormals flush;
    render(buffer);
    for (int offset = 0; offset < std::max(buffer.frameCount, 0); offset += PassthroughPlayer::scratchFrames) {
        const int frames = std::min(PassthroughPlayer::scratchFrames, buffer.frameCount - offset);
        const float* samples = pullPassthrough(frames);
        if (!samples) return;
        for (int c = 0; c < buffer.channelCount; ++c) {
            float* channel = buffer.channels[c] + offset;
            for (int i = 0; i < frames; ++i) channel[i] += samples[i];
        }
    }
}

}  // namespace hushnow
