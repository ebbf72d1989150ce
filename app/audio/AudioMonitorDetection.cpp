// The detection path: what the capture thread does with every buffer. It
// never allocates once the work areas have grown to the device's buffer size,
// never logs, and takes only the analysers', the ring's and the monitor's
// own short locks.
#include "app/audio/AudioMonitor.h"

#include "app/audio/AudioOutput.h"
#include "app/audio/FlushDenormals.h"
#include "app/settings/Settings.h"
#include "dsp/CompressorCurve.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace hushnow {
namespace {

// Makes the epoch odd while a buffer is being processed, so that setOutput
// can tell when the capture thread has let go of the old output.
class InsideBuffer {
public:
    explicit InsideBuffer(std::atomic<std::uint64_t>& epoch) : epoch_(epoch) {
        epoch_.fetch_add(1, std::memory_order_seq_cst);
    }
    ~InsideBuffer() { epoch_.fetch_add(1, std::memory_order_release); }
    InsideBuffer(const InsideBuffer&) = delete;
    InsideBuffer& operator=(const InsideBuffer&) = delete;

private:
    std::atomic<std::uint64_t>& epoch_;
};

constexpr double silenceDb = -120;

// The work areas only ever grow.
float* grownTo(std::vector<float>& scratch, int frames) {
    if (scratch.size() < static_cast<std::size_t>(frames)) scratch.assign(static_cast<std::size_t>(frames), 0.0f);
    return scratch.data();
}

}  // namespace

void AudioMonitor::process(const AudioBufferView& buffer) {
    if (!buffer.channels || buffer.channelCount <= 0 || buffer.frameCount <= 0) return;
    for (int c = 0; c < buffer.channelCount; ++c)
        if (!buffer.channels[c]) return;

    // Decaying filter and follower tails would otherwise run into denormals.
    const FlushDenormals denormals;
    const InsideBuffer inside(processEpoch_);
    const int n = buffer.frameCount;

    float* mono = grownTo(monoScratch_, n);
    EnvelopeFollower::Levels result{silenceDb, silenceDb};
    EnvelopeFollower::Levels rawResult{silenceDb, silenceDb};
    reduceToMono(buffer, mono);

    // Settings that decide the shape of this buffer's work are read once, so
    // a change mid-buffer cannot leave the dry copy and the gain stage
    // disagreeing.
    const BufferPlan plan{settings_.processAudio(), settings_.detectionFilterMode(),
                          passthroughOutput_.load(std::memory_order_seq_cst), buffer.sampleRate};

    if (plan.processAudio) std::copy_n(mono, n, grownTo(dryScratch_, n));
    spectrum_.append(mono, n);
    captureForTraining(mono, n);
    if (plan.filterMode == DetectionFilterMode::trained) detectorSpectrum_.append(mono, n);

    float* weighted = grownTo(weightedScratch_, n);
    std::copy_n(mono, n, weighted);
    if (weightingIsActive_.load(std::memory_order_relaxed)) weighting_.process(weighted, n);

    measure(weighted, n, plan, result, rawResult);

    const bool firstAfterStart = bufferSizeUnknown_.load(std::memory_order_relaxed) &&
                                 bufferSizeUnknown_.exchange(false, std::memory_order_acq_rel);
    if (firstAfterStart || n != lastBufferFrames_.load(std::memory_order_relaxed)) {
        if (plan.processAudio && plan.output && plan.output->isPassingThrough())
            plan.output->ring().configure(n, buffer.sampleRate);
        lastBufferFrames_.store(n, std::memory_order_relaxed);
    }

    countCallback();

    std::lock_guard guard(snapshotLock_);
    pendingSnapshot_.envelopeDb = result.envelopeDb;
    pendingSnapshot_.rawEnvelopeDb = rawResult.envelopeDb;
    pendingSnapshot_.peakDb = result.peakDb;
}

void AudioMonitor::reduceToMono(const AudioBufferView& buffer, float* mono) const {
    const int c = buffer.channelCount;
    const int n = buffer.frameCount;
    const int channel = settings_.inputChannel();
    if (c == 1) {
        std::copy_n(buffer.channels[0], n, mono);
    } else if (channel >= 0 && channel < c) {
        std::copy_n(buffer.channels[channel], n, mono);
    } else {
        // The plain average of every channel: summed in channel order, then scaled.
        std::fill_n(mono, n, 0.0f);
        for (int k = 0; k < c; ++k) {
            const float* in = buffer.channels[k];
            for (int i = 0; i < n; ++i) mono[i] += in[i];
        }
        const float scale = 1.0f / static_cast<float>(c);
        for (int i = 0; i < n; ++i) mono[i] *= scale;
    }
}

void AudioMonitor::captureForTraining(const float* mono, int count) {
    if (!isCapturingAudio_.load(std::memory_order_acquire)) return;
    std::lock_guard guard(captureLock_);
    // Again under the lock: the main thread lowers the flag before it takes
    // the lock to use the samples.
    if (!isCapturingAudio_.load(std::memory_order_acquire)) return;
    if (trainingAudio_.size() >= captureLimitFrames_) return;
    // The whole block, as far as the room reserved at start allows: growing
    // the list here would allocate on the capture thread.
    const std::size_t room = trainingAudio_.capacity() - trainingAudio_.size();
    const std::size_t take = std::min(static_cast<std::size_t>(count), room);
    trainingAudio_.insert(trainingAudio_.end(), mono, mono + take);
}

void AudioMonitor::measure(float* samples, int frames, const BufferPlan& plan, EnvelopeFollower::Levels& result,
                           EnvelopeFollower::Levels& rawResult) {
    const auto weights = activeWeights_.read();
    const bool trained = plan.filterMode == DetectionFilterMode::trained && !weights->empty();
    const bool passing = plan.processAudio && plan.output && plan.output->isPassingThrough();
    if (frames <= 0) return;

    // Every chunk of a buffer would analyse the same window (the analyser
    // already holds the whole buffer), so it is analysed once.
    bool analysed = false;
    bool havePowers = false;

    EnvelopeFollower::Levels detector{silenceDb, silenceDb};
    EnvelopeFollower::Levels raw{silenceDb, silenceDb};
    for (int offset = 0; offset < frames; offset += chunkFrames) {
        const int count = std::min(chunkFrames, frames - offset);
        float* chunk = samples + offset;

        raw = rawFollower_.process(chunk, count);

        if (trained) {
            if (!analysed) {
                havePowers = detectorSpectrum_.analyzeBandPowers(plan.sampleRate, bandPowers_);
                analysed = true;
            }
            if (!havePowers) {
                detector = {silenceDb, raw.peakDb};
            } else {
                // The loudest enabled profile wins.
                double score = 0;
                for (const std::vector<float>& w : *weights) {
                    if (w.size() != bandPowers_.size()) continue;
                    double sum = 0;
                    for (std::size_t i = 0; i < w.size(); ++i) sum += bandPowers_[i] * static_cast<double>(w[i]);
                    score = std::max(score, sum);
                }
                const double dt = static_cast<double>(count) / plan.sampleRate;
                detector = {follower_.processLevel(std::sqrt(score), dt), raw.peakDb};
            }
        } else {
            detectionFilter_.process(chunk, count);
            detector = follower_.process(chunk, count);
        }

        if (passing) applyGainStage(offset, count, detector.envelopeDb, plan.output);
    }
    result = detector;
    rawResult = raw;
}

void AudioMonitor::applyGainStage(int offset, int frames, double detectorDb, AudioOutput* output) {
    const double gr =
        CompressorCurve::gainReductionDb(detectorDb, settings_.thresholdDb(), settings_.ratio(), settings_.kneeDb());
    const double makeup = settings_.autoMakeup() ? settings_.automaticMakeupDb() : settings_.makeupGainDb();
    const float target = static_cast<float>(std::pow(10.0, (makeup - gr) / 20.0));

    // About 5 ms of smoothing at the capture rate.
    const double sampleRate = runningSampleRate_.load(std::memory_order_relaxed);
    const double length = sampleRate > 0 ? std::max(sampleRate, 1.0) * 0.005 : 240.0;
    const float a = std::exp(-1.0f / static_cast<float>(length));

    float gain = appliedGain_.load(std::memory_order_relaxed);
    if (appliedGainResetPending_.load(std::memory_order_relaxed) &&
        appliedGainResetPending_.exchange(false, std::memory_order_acquire))
        gain = 1.0f;
    float* dry = dryScratch_.data() + offset;
    for (int i = 0; i < frames; ++i) {
        gain += (1.0f - a) * (target - gain);
        dry[i] *= gain;
    }
    appliedGain_.store(gain, std::memory_order_relaxed);

    if (output) output->ring().write(dry, frames);
}

void AudioMonitor::countCallback() {
    ++callbackCount_;
    const double now = clock_.now();
    const double elapsed = now - callbackWindowStart_;
    if (elapsed >= 1.0) {
        callbacksPerSecond_.store(static_cast<int>(static_cast<double>(callbackCount_) / elapsed),
                                  std::memory_order_relaxed);
        callbackCount_ = 0;
        callbackWindowStart_ = now;
    }
}

}  // namespace hushnow
