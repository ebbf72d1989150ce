#include "app/audio/AudioOutput.h"

#include "app/audio/AudioDevices.h"
#include "app/audio/FlushDenormals.h"
#include "app/platform/AudioFileReader.h"
#include "app/platform/Diagnostics.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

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

AudioOutput::AudioOutput(std::unique_ptr<PlaybackEngine> engine, AudioDeviceService& devices, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), devices_(devices) {
    // An engine that stops on its own (server or device gone) is started
    // afresh by the next thing that needs sound.
    engine_->setFailureHandler(this, [this](const std::string& reason) {
        started_ = false;
        Diagnostics::log("output engine failed: " + reason);
    });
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
        Diagnostics::log("output engine failed: " + *error);
        return;
    }
    started_ = true;
    const int channels = format.channelCount > 0 ? format.channelCount : 2;
    Diagnostics::log(QString::asprintf("output engine started at %.0f Hz, %d ch", sampleRate(), channels));
}

void AudioOutput::selectOutputDevice(const std::optional<QString>& uid) {
    if (!uid) return;
    const auto id = AudioDevices::outputDeviceID(uid->toStdString(), devices_);
    if (!id) return;
    const bool wasStarted = started_;
    if (wasStarted) {
        engine_->stop();
        started_ = false;
    }
    if (const int status = engine_->setOutputDevice(*id); status != 0)
        Diagnostics::log(QStringLiteral("could not select output device: %1").arg(status));
    if (wasStarted) startIfNeeded();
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

const float* AudioOutput::pullPassthrough(int frames) {
    if (!isPassingThrough_.load(std::memory_order_relaxed) || frames <= 0) return nullptr;
    const auto needed = static_cast<std::size_t>(frames);
    // Only a device asking for a larger buffer than ever before gets here.
    if (passthroughScratch_.size() < needed) passthroughScratch_.assign(needed, 0.0f);
    ring_.read(passthroughScratch_.data(), frames);
    return passthroughScratch_.data();
}

void AudioOutput::renderPassthrough(const AudioBufferView& buffer) {
    FlushDenormals flush;
    const float* samples = pullPassthrough(buffer.frameCount);
    const auto bytes = sizeof(float) * static_cast<std::size_t>(std::max(buffer.frameCount, 0));
    for (int c = 0; c < buffer.channelCount; ++c) {
        if (samples)
            std::memcpy(buffer.channels[c], samples, bytes);
        else
            std::memset(buffer.channels[c], 0, bytes);
    }
}

void AudioOutput::renderMix(const AudioBufferView& buffer) {
    FlushDenormals flush;
    render(buffer);
    const float* samples = pullPassthrough(buffer.frameCount);
    if (!samples) return;
    for (int c = 0; c < buffer.channelCount; ++c) {
        float* channel = buffer.channels[c];
        for (int i = 0; i < buffer.frameCount; ++i) channel[i] += samples[i];
    }
}

}  // namespace hushnow
