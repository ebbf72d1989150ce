#pragma once

#include "app/audio/DetectorParameters.h"
#include "app/audio/PendingLevels.h"
#include "app/platform/AudioBufferView.h"
#include "app/platform/AudioFormat.h"
#include "dsp/BiquadCascade.h"
#include "dsp/DetectionFilter.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/PassthroughRing.h"
#include "dsp/Published.h"
#include "dsp/SpectrumAnalyzer.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace hushnow {

// The capture thread's work on every buffer: the channel mix, the input
// guard, A-weighting, the side-chain filter or the trained profiles' score,
// the followers, and the compressor's gain on the dry signal that feeds
// pass-through. It ends in the pending levels the publishing tick takes.
//
// prepare, reset and the setters run on the main thread; process runs on one
// audio thread at a time and never allocates, locks or waits: everything it
// uses is sized by prepare, and every value it reads from the main thread is
// an atomic or an immutable object swapped whole.
class DetectionPath {
public:
    using WeightList = std::vector<std::vector<float>>;

    static constexpr int chunkFrames = 256;
    static constexpr int defaultMaxFrames = 4096;
    // A sample beyond this (+60 dBFS) is no microphone's; with NaN and
    // infinity it marks a buffer as broken.
    static constexpr float sampleLimit = 1000.0f;

    DetectionPath();
    DetectionPath(const DetectionPath&) = delete;
    DetectionPath& operator=(const DetectionPath&) = delete;

    // Sizes the work areas for buffers of up to maxFrames (longer ones are
    // processed in pieces of that size) and points the followers, filter and
    // weighting at the format's rate. Only while process is not running.
    void prepare(const AudioFormat& format, int maxFrames);
    // Hears the mono mix of every piece, before weighting (the display
    // analyser and the training capture). Called on the audio thread.
    struct MonoTap {
        void (*call)(void* context, const float* mono, int frames) noexcept = nullptr;
        void* context = nullptr;
    };

    // One captured buffer; `ring` receives the processed dry signal when
    // pass-through is on (null otherwise).
    void process(const AudioBufferView& buffer, PassthroughRing* ring, MonoTap tap) noexcept;
    void process(const AudioBufferView& buffer, PassthroughRing* ring) noexcept { process(buffer, ring, MonoTap{}); }
    // Followers, filter and weighting back to silence before the next
    // buffer; the gain stage back to unity; the pending levels cleared.
    void reset();

    // Main thread: the parameters the next buffer runs with.
    void setParameters(const DetectorParameters& parameters);
    const DetectorParameters& parameters() const { return parameters_.current(); }
    void setWeights(std::unique_ptr<const WeightList> weights);
    const WeightList& weights() const { return weights_.current(); }
    // The gain stage starts again from unity at the next buffer.
    void resetGain() { gainResetPending_.store(true, std::memory_order_release); }
    // Frees what the audio thread has let go of (main thread).
    void reclaim();

    // The pieces, for configuration from the main thread and for views.
    EnvelopeFollower& follower() { return follower_; }
    EnvelopeFollower& rawFollower() { return rawFollower_; }
    DetectionFilter& detectionFilter() { return detectionFilter_; }
    BiquadCascade& weighting() { return weighting_; }
    SpectrumAnalyzer& detectorSpectrum() { return detectorSpectrum_; }
    const EnvelopeFollower& follower() const { return follower_; }
    const EnvelopeFollower& rawFollower() const { return rawFollower_; }
    const DetectionFilter& detectionFilter() const { return detectionFilter_; }
    const SpectrumAnalyzer& detectorSpectrum() const { return detectorSpectrum_; }
    std::span<const BiquadCoefficients> weightingCoefficients() const { return weighting_.coefficients(); }

    PendingLevels& pending() { return pending_; }
    // The gain stage's smoothed linear gain.
    float appliedGain() const { return appliedGain_.load(std::memory_order_relaxed); }
    // Buffers replaced by silence because they held NaN, infinity or absurd values.
    long rejectedBuffers() const { return rejectedBuffers_.load(std::memory_order_relaxed); }
    int maxFrames() const { return static_cast<int>(mono_.size()); }

private:
    struct PieceLevels {
        double envelopeDb;
        double rawEnvelopeDb;
        double peakDb;  // the largest of the piece's chunks
    };
    PieceLevels processPiece(const AudioBufferView& buffer, int offset, int frames, const DetectorParameters& p,
                             const WeightList& weights, PassthroughRing* ring, MonoTap tap) noexcept;
    void mixToMono(const AudioBufferView& buffer, int offset, int frames, int channel) noexcept;
    bool isClean(int frames) const noexcept;
    void applyGainStage(int offset, int frames, double detectorDb, double sampleRate, const DetectorParameters& p,
                        PassthroughRing* ring) noexcept;

    EnvelopeFollower follower_;
    EnvelopeFollower rawFollower_;
    DetectionFilter detectionFilter_;
    BiquadCascade weighting_;  // the three A-weighting sections, in order
    SpectrumAnalyzer detectorSpectrum_;
    Published<DetectorParameters> parameters_;
    Published<WeightList> weights_;
    PendingLevels pending_;

    // Audio thread only (sized by prepare).
    std::vector<float> mono_;
    std::vector<float> weighted_;
    std::vector<float> dry_;
    SpectrumAnalyzer::BandPowers bandPowers_{};

    std::atomic<float> appliedGain_{1.0f};
    std::atomic<bool> gainResetPending_{false};
    std::atomic<long> rejectedBuffers_{0};
};

}  // namespace hushnow
