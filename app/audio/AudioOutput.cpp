#include "app/audio/AudioOutput.h"

#include "app/audio/AudioDevices.h"
#include "app/audio/FlushDenormals.h"
#include "app/platform/AudioFileReader.h"
#include "app/platform/Diagnostics.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace hushnow {
namespace {

constexpr double fallbackSampleRate = 48000;
// One-pole glide per sample: a time constant of 500 samples, about 10 ms at
// 48 kHz, so changes of pitch and level never click.
constexpr double glide = 0.002;
constexpr double lowestFrequency = 20;
constexpr double highestFrequency = 18000;
constexpr double testToneFrequency = 1000;
constexpr double testToneAmplitude = 0.15;
constexpr auto testToneLength = std::chrono::milliseconds(600);

}  // namespace

void AudioOutput::ResamplerDeleter::operator()(void* state) const { src_delete(static_cast<SRC_STATE*>(state)); }

AudioOutput::AudioOutput(std::unique_ptr<PlaybackEngine> engine, AudioDeviceService& devices, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), devices_(devices) {
    // An engine that stops on its own (server or device gone) is started
    // afresh by the next thing that needs sound; pass-through does not wait
    // for that and starts it again itself.
    engine_->setFailureHandler(this, [this](const std::string& reason) {
        started_ = false;
        if (isPassingThrough())
            outputLost(QString::fromStdString(reason));
        else
            Diagnostics::log("output engine failed: " + reason);
    });
    restartTimer_.setSingleShot(true);
    connect(&restartTimer_, &QTimer::timeout, this, &AudioOutput::restartPassthrough);

    // Made here, so the output thread never allocates; the sinc converter's
    // cheapest quality is far beyond what a room microphone carries.
    int error = 0;
    resampler_.reset(src_callback_new(&AudioOutput::resamplerInput, SRC_SINC_FASTEST, 1, &error, this));
    if (!resampler_) Diagnostics::log(QStringLiteral("no resampler for pass-through: ") + src_strerror(error));
}

AudioOutput::~AudioOutput() {
    // No render call may arrive once the members it uses start to go.
    engine_->stop();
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

void AudioOutput::setPassingThrough(bool value) {
    if (value && !isPassingThrough()) resamplerResetPending_.store(true, std::memory_order_release);
    isPassingThrough_.store(value, std::memory_order_relaxed);
    if (!value) {
        restartTimer_.stop();
        restartDelayMs_ = firstRestartDelayMs;
        setProblem(std::nullopt);
    }
}

void AudioOutput::setPassthroughRate(double rate) {
    passthroughRate_.store(rate > 0 ? rate : 0, std::memory_order_relaxed);
    resamplerResetPending_.store(true, std::memory_order_release);
}

void AudioOutput::setProblem(std::optional<QString> problem) {
    if (problem_ == problem) return;
    problem_ = std::move(problem);
    emit problemChanged(problem_);
}

void AudioOutput::outputLost(const QString& reason) {
    const int delay = restartDelayMs_;
    restartDelayMs_ = std::min(2 * restartDelayMs_, longestRestartDelayMs);
    const QString seconds = QString::number(delay / 1000.0, 'g', 3);
    Diagnostics::log(QStringLiteral("pass-through output failed: %1; trying again in %2 s").arg(reason, seconds));
    setProblem(QStringLiteral("The output stopped: %1. Trying again in %2 s.").arg(reason, seconds));
    restartTimer_.start(delay);
}

void AudioOutput::restartPassthrough() {
    if (!isPassingThrough() || started_) return;
    // What piled up meanwhile would only come out late.
    ring_.reset();
    startIfNeeded();
}

void AudioOutput::startIfNeeded() {
    if (started_) return;
    const AudioFormat format = engine_->outputFormat();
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
    if (problem_) {
        Diagnostics::log(QStringLiteral("pass-through output playing again"));
        setProblem(std::nullopt);
    }
    const int channels = format.channelCount > 0 ? format.channelCount : 2;
    Diagnostics::log(QString::asprintf("output engine started at %.0f Hz, %d ch", sampleRate(), channels));
}

void AudioOutput::selectOutputDevice(const std::optional<QString>& uid) {
    if (!uid) {
        // The system's default: the engine lets go of the device it had.
        routeTo(PlaybackEngine::systemDefaultDevice);
        return;
    }
    const auto id = AudioDevices::outputDeviceID(uid->toStdString(), devices_);
    if (!id) return;
    routeTo(*id);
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
    if (const int status = engine_->setOutputDevice(deviceId); status != 0)
        Diagnostics::log(QStringLiteral("could not select output device: %1").arg(status));
    else
        routedDevice_ = deviceId;
    if (isPassingThrough()) ring_.reset();  // the new device starts at the target latency
    // A device that failed is left behind: the new one is tried at once.
    if (wasStarted || restartTimer_.isActive()) {
        restartTimer_.stop();
        startIfNeeded();
    }
}

void AudioOutput::audition(double frequency, double levelDb, ToneShape shape) {
    startIfNeeded();
    shape_.store(shape, std::memory_order_relaxed);
    // A value that is not a number would stick in the glide for good.
    if (!std::isnan(frequency))
        targetFrequency_.store(std::clamp(frequency, lowestFrequency, highestFrequency), std::memory_order_relaxed);
    const double t = (levelDb + 80) / 80;
    const double amplitude = (std::isnan(t) || t <= 0) ? 0.02 : std::min(t, 1.0) * 0.22 + 0.02;
    targetAmplitude_.store(amplitude, std::memory_order_relaxed);
    if (!isAuditioning_) setIsAuditioning(true);
}

void AudioOutput::silence() {
    setTargetAmplitude(0);
    setIsAuditioning(false);
}

void AudioOutput::testTone() {
    startIfNeeded();
    shape_.store(ToneShape::sine, std::memory_order_relaxed);
    targetFrequency_.store(testToneFrequency, std::memory_order_relaxed);
    targetAmplitude_.store(testToneAmplitude, std::memory_order_relaxed);
    setIsAuditioning(true);
    QTimer::singleShot(testToneLength, this, [this] {
        setTargetAmplitude(0);
        if (isAuditioning_) setIsAuditioning(false);
    });
}

void AudioOutput::play(const QString& path) {
    startIfNeeded();
    {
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
    ++playbackGeneration_;
    engine_->stopRecording();
    setIsPlaying(false);
}

void AudioOutput::stop() {
    silence();
    stopPlayback();
    engine_->stop();
    started_ = false;
}

double AudioOutput::nextNoise(std::uint64_t& noiseState) {
    noiseState = noiseState * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>((noiseState >> 33) & 0xFFFF) / 32767.5 - 1;
}

double AudioOutput::waveValue(ToneShape shape, double phase, std::uint64_t& noiseState) {
    switch (shape) {
        case ToneShape::sine:
            return std::sin(2 * std::numbers::pi * phase);
        case ToneShape::triangle:
            return 4 * std::fabs(phase - 0.5) - 1;
        case ToneShape::square:
            return phase < 0.5 ? 1.0 : -1.0;
        case ToneShape::noiseBand: {
            const double r = nextNoise(noiseState);
            return std::sin(2 * std::numbers::pi * phase) * r;
        }
    }
    return 0;
}

void AudioOutput::render(const AudioBufferView& buffer) {
    FlushDenormals flush;
    const double amplitude = targetAmplitude_.load(std::memory_order_relaxed);
    const double frequency = targetFrequency_.load(std::memory_order_relaxed);
    const ToneShape shape = shape_.load(std::memory_order_relaxed);
    const double rate = sampleRate_.load(std::memory_order_relaxed);

    double current = currentAmplitude_;
    double currentFrequency = currentFrequency_;
    double phase = phase_;
    std::uint64_t noise = noiseState_;
    for (int i = 0; i < buffer.frameCount; ++i) {
        current += (amplitude - current) * glide;
        currentFrequency += (frequency - currentFrequency) * glide;
        double p = phase + currentFrequency / rate;
        if (p >= 1) p -= 1;
        phase = p;
        const auto value = static_cast<float>(current * waveValue(shape, p, noise));
        for (int c = 0; c < buffer.channelCount; ++c) buffer.channels[c][i] = value;
    }
    currentAmplitude_ = current;
    currentFrequency_ = currentFrequency;
    phase_ = phase;
    noiseState_ = noise;
}

long AudioOutput::resamplerInput(void* self, float** data) {
    auto* output = static_cast<AudioOutput*>(self);
    output->ring_.read(output->resamplerInput_.data(), resamplerBlockFrames);
    *data = output->resamplerInput_.data();
    return resamplerBlockFrames;
}

void AudioOutput::resampleInto(float* out, int frames, double ratio) {
    auto* state = static_cast<SRC_STATE*>(resampler_.get());
    const long made = src_callback_read(state, ratio, frames, out);
    std::fill(out + std::max(made, 0L), out + frames, 0.0f);
}

const float* AudioOutput::pullPassthrough(int frames) {
    if (!isPassingThrough_.load(std::memory_order_relaxed) || frames <= 0) return nullptr;
    float* out = passthroughScratch_.data();
    const double inRate = passthroughRate_.load(std::memory_order_relaxed);
    const double outRate = sampleRate_.load(std::memory_order_relaxed);
    if (resamplerResetPending_.load(std::memory_order_relaxed) &&
        resamplerResetPending_.exchange(false, std::memory_order_acquire)) {
        if (resampler_) src_reset(static_cast<SRC_STATE*>(resampler_.get()));
        steering_.reset();
    }

    // Two devices at the same nominal rate still run on two clocks, so the
    // resampler steers them too; only a rate not yet known plays unchanged.
    if (!resampler_ || !(inRate > 0) || !(outRate > 0)) {
        ring_.read(out, frames);
        return out;
    }
    // Steered by the fill, so the ring settles at its target whatever the
    // two clocks do, at the captured pitch.
    // Not while it fills up from empty: that is no drift to learn.
    double faster = 0;
    if (ring_.primed())
        faster = steering_.update(ring_.availableFrames(), ring_.targetFill(), frames, outRate);
    else
        steering_.reset();
    resampleInto(out, frames, outRate / inRate / (1.0 + faster));
    return out;
}

void AudioOutput::renderPassthrough(const AudioBufferView& buffer) {
    FlushDenormals flush;
    for (int offset = 0; offset < std::max(buffer.frameCount, 0); offset += scratchFrames) {
        const int frames = std::min(scratchFrames, buffer.frameCount - offset);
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

void AudioOutput::renderMix(const AudioBufferView& buffer) {
    FlushDenormals flush;
    render(buffer);
    for (int offset = 0; offset < std::max(buffer.frameCount, 0); offset += scratchFrames) {
        const int frames = std::min(scratchFrames, buffer.frameCount - offset);
        const float* samples = pullPassthrough(frames);
        if (!samples) return;
        for (int c = 0; c < buffer.channelCount; ++c) {
            float* channel = buffer.channels[c] + offset;
            for (int i = 0; i < frames; ++i) channel[i] += samples[i];
        }
    }
}

}  // namespace hushnow
