#include "engine/DetectionPath.h"

#include "dsp/CompressorCurve.h"
#include "engine/FlushDenormals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hushnow {
namespace {

constexpr double silenceDb = -120;
// Where a running maximum starts: the quietest chunk reads -140 dB, below silenceDb.
constexpr double noPeakDb = -std::numeric_limits<double>::infinity();
constexpr double fallbackSampleRate = 48000;

}  // namespace

DetectionPath::DetectionPath()
    : setup_(std::make_unique<const Numbered>()),
      mono_(defaultMaxFrames, 0.0f),
      weighted_(defaultMaxFrames, 0.0f),
      dry_(defaultMaxFrames, 0.0f) {}

void DetectionPath::prepare(int maxFrames) {
    const auto frames = static_cast<std::size_t>(std::max(maxFrames, chunkFrames));
    if (frames > mono_.size()) {
        mono_.assign(frames, 0.0f);
        weighted_.assign(frames, 0.0f);
        dry_.assign(frames, 0.0f);
    }
}

void DetectionPath::reset() {
    resetPending_.store(true, std::memory_order_release);
    resetGain();
    pending_.clear();
}

void DetectionPath::publish(const DetectorSetup& setup) {
    if (setup == setup_.current().setup) return;
    setup_.publish(std::make_unique<const Numbered>(Numbered{setup, ++published_}));
}

void DetectionPath::adopt(const Numbered& next) noexcept {
    const DetectorSetup& s = next.setup;
    // The envelopes carry on, so a new attack or release does not make the
    // level jump; only a new channel is a new signal for the detector.
    follower_.adopt(s.follower);
    rawFollower_.adopt(s.follower);
    if (s.parameters.inputChannel != adoptedParameters_.inputChannel) follower_.reset();
    // Keeps its history while the number of sections stays.
    detectionFilter_.adopt(s.filter);
    // Weighting that comes on, or a new rate, starts from silence.
    if (s.parameters.weighted != adoptedParameters_.weighted || s.sampleRate != adoptedRate_)
        weighting_.setCoefficientsAndReset(s.weighting);
    else
        weighting_.setCoefficients(s.weighting);
    detectorSpectrum_.setEnabled(s.parameters.filterMode == DetectionFilterMode::trained);
    adoptedParameters_ = s.parameters;
    adoptedRate_ = s.sampleRate;
    adoptedNumber_ = next.number;
}

void DetectionPath::process(const AudioBufferView& buffer, const Outputs& outputs) noexcept {
    if (!buffer.channels || buffer.channelCount <= 0 || buffer.frameCount <= 0) return;
    for (int c = 0; c < buffer.channelCount; ++c)
        if (!buffer.channels[c]) return;

    // Decaying filter and follower tails would otherwise run into denormals.
    const FlushDenormals denormals;
    // Read once per buffer, so a change mid-buffer cannot leave the dry copy
    // and the gain stage disagreeing.
    const auto current = setup_.read();
    if (current->number != adoptedNumber_) adopt(*current);
    if (resetPending_.load(std::memory_order_relaxed) && resetPending_.exchange(false, std::memory_order_acquire)) {
        follower_.reset();
        rawFollower_.reset();
        detectionFilter_.reset();
        weighting_.reset();
    }
    const DetectorSetup& setup = current->setup;

    PieceLevels levels{silenceDb, silenceDb, silenceDb};
    double peakDb = noPeakDb;
    const int maxPiece = static_cast<int>(mono_.size());
    for (int offset = 0; offset < buffer.frameCount; offset += maxPiece) {
        const int frames = std::min(maxPiece, buffer.frameCount - offset);
        levels = processPiece(buffer, offset, frames, setup, outputs);
        peakDb = std::max(peakDb, levels.peakDb);
    }
    pending_.publish(levels.envelopeDb, levels.rawEnvelopeDb, peakDb);
}

void DetectionPath::mixToMono(const AudioBufferView& buffer, int offset, int frames, int channel) noexcept {
    float* mono = mono_.data();
    const int c = buffer.channelCount;
    if (c == 1) {
        std::copy_n(buffer.channels[0] + offset, frames, mono);
    } else if (channel >= 0 && channel < c) {
        std::copy_n(buffer.channels[channel] + offset, frames, mono);
    } else {
        // The plain average of every channel: summed in channel order, then scaled.
        std::fill_n(mono, frames, 0.0f);
        for (int k = 0; k < c; ++k) {
            const float* in = buffer.channels[k] + offset;
            for (int i = 0; i < frames; ++i) mono[i] += in[i];
        }
        const float scale = 1.0f / static_cast<float>(c);
        for (int i = 0; i < frames; ++i) mono[i] *= scale;
    }
}

bool DetectionPath::isClean(int frames) const noexcept {
    // One pass without branches per sample: NaN fails every comparison, so
    // it is counted as out of range as well.
    int bad = 0;
    const float* mono = mono_.data();
    for (int i = 0; i < frames; ++i) bad += !(std::fabs(mono[i]) <= sampleLimit);
    return bad == 0;
}

DetectionPath::PieceLevels DetectionPath::processPiece(const AudioBufferView& buffer, int offset, int frames,
                                                       const DetectorSetup& s, const Outputs& outputs) noexcept {
    const DetectorParameters& p = s.parameters;
    mixToMono(buffer, offset, frames, p.inputChannel);
    float* mono = mono_.data();
    // A broken driver or file must not poison the followers, the filters or
    // the gain for good: such a piece is heard as silence, and the next clean
    // one carries on from there.
    if (!isClean(frames)) {
        std::fill_n(mono, frames, 0.0f);
        rejectedBuffers_.fetch_add(1, std::memory_order_relaxed);
    }

    const double sampleRate = buffer.sampleRate > 0 ? buffer.sampleRate : fallbackSampleRate;
    PassthroughRing* ring = p.processAudio ? outputs.passthrough : nullptr;
    if (ring) std::copy_n(mono, frames, dry_.data());
    if (outputs.display) outputs.display->append(mono, frames);
    if (outputs.training) outputs.training->append(mono, frames);
    const bool trainedMode = p.filterMode == DetectionFilterMode::trained;
    if (trainedMode) detectorSpectrum_.append(mono, frames);

    float* samples = weighted_.data();
    std::copy_n(mono, frames, samples);
    if (p.weighted) weighting_.process(samples, frames);

    const bool trained = trainedMode && !s.weights.empty();
    // Every chunk would analyse the same window (the analyser already holds
    // the whole piece), so it is analysed once.
    bool analysed = false;
    bool havePowers = false;

    EnvelopeFollower::Levels detector{silenceDb, silenceDb};
    EnvelopeFollower::Levels raw{silenceDb, silenceDb};
    double peakDb = noPeakDb;
    for (int at = 0; at < frames; at += chunkFrames) {
        const int count = std::min(chunkFrames, frames - at);
        float* chunk = samples + at;

        raw = rawFollower_.process(chunk, count);

        if (trained) {
            if (!analysed) {
                havePowers = detectorSpectrum_.analyzeBandPowers(sampleRate, bandPowers_);
                analysed = true;
            }
            if (!havePowers) {
                detector = {silenceDb, raw.peakDb};
            } else {
                // The loudest enabled profile wins.
                double score = 0;
                for (const std::vector<float>& w : s.weights) {
                    if (w.size() != bandPowers_.size()) continue;
                    double sum = 0;
                    for (std::size_t i = 0; i < w.size(); ++i) sum += bandPowers_[i] * static_cast<double>(w[i]);
                    score = std::max(score, sum);
                }
                const double dt = static_cast<double>(count) / sampleRate;
                detector = {follower_.processLevel(std::sqrt(score), dt), raw.peakDb};
            }
        } else {
            detectionFilter_.process(chunk, count);
            detector = follower_.process(chunk, count);
        }
        peakDb = std::max(peakDb, detector.peakDb);

        if (ring) applyGainStage(at, count, detector.envelopeDb, sampleRate, p, ring);
    }
    return {detector.envelopeDb, raw.envelopeDb, peakDb};
}

void DetectionPath::applyGainStage(int offset, int frames, double detectorDb, double sampleRate,
                                   const DetectorParameters& p, PassthroughRing* ring) noexcept {
    const double gr = CompressorCurve::gainReductionDb(detectorDb, p.thresholdDb, p.ratio, p.kneeDb);
    float target = static_cast<float>(std::pow(10.0, (p.makeupDb - gr) / 20.0));
    if (!std::isfinite(target)) target = 1.0f;  // a make-up no one could hear anyway

    // About 5 ms of smoothing at the capture rate.
    const double length = std::max(sampleRate, 1.0) * 0.005;
    const float a = std::exp(-1.0f / static_cast<float>(length));

    float gain = appliedGain_.load(std::memory_order_relaxed);
    if (gainResetPending_.load(std::memory_order_relaxed) &&
        gainResetPending_.exchange(false, std::memory_order_acquire))
        gain = 1.0f;
    float* dry = dry_.data() + offset;
    for (int i = 0; i < frames; ++i) {
        gain += (1.0f - a) * (target - gain);
        dry[i] *= gain;
    }
    appliedGain_.store(gain, std::memory_order_relaxed);
    ring->write(dry, frames);
}

}  // namespace hushnow
