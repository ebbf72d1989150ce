#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/DetectionFilter.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/PassthroughRing.h"
#include "dsp/Published.h"
#include "dsp/SpectrumAnalyzer.h"
#include "engine/AudioBufferView.h"
#include "engine/AudioFormat.h"
#include "engine/DetectorSetup.h"
#include "engine/PendingLevels.h"
#include "engine/TrainingCapture.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace hushnow {

// The capture thread's work on every buffer: the channel mix, the input
// guard, A-weighting, the side-chain filter or the trained profiles' score,
// the followers, and the compressor's gain on the dry signal that feeds
// pass-through. It ends in the pending levels the publishing tick takes.
//
// One door in: the main thread publishes a whole DetectorSetup, and the
// capture thread adopts it at the start of its next buffer, so no buffer runs
// with half of one setup and half of another. The processors behind it are
// plain and belong to the capture thread. The doors out are single-producer
// single-consumer: the pending levels, the display analyser's ring, the
// training capture and the pass-through ring.
//
// process runs on one audio thread at a time and never allocates, locks or
// waits; everything else runs on the main thread.
class DetectionPath {
public:
    using WeightList = DetectorSetup::WeightList;

    static constexpr int chunkFrames = 256;
    static constexpr int defaultMaxFrames = 4096;
    // A sample beyond this (+60 dBFS) is no microphone's; with NaN and
    // infinity it marks a buffer as broken.
    static constexpr float sampleLimit = 1000.0f;

    // Where the mono mix and the processed signal go, besides the levels.
    // Each may be null.
    struct Outputs {
        PassthroughRing* passthrough = nullptr;  // the processed dry signal, while pass-through is on
        SpectrumAnalyzer* display = nullptr;     // the mono mix, before weighting
        TrainingCapture* training = nullptr;     // the mono mix, while a profile is recorded
    };

    DetectionPath();
    DetectionPath(const DetectionPath&) = delete;
    DetectionPath& operator=(const DetectionPath&) = delete;

    // Sizes the work areas for buffers of up to maxFrames (longer ones are
    // processed in pieces of that size). Only while process is not running.
    void prepare(int maxFrames);
    // Followers, filter and weighting back to silence and the gain stage back
    // to unity, from the next buffer on; the pending levels cleared now.
    void reset();

    // Main thread: the setup the next buffer runs with. A setup equal to the
    // current one changes nothing.
    void publish(const DetectorSetup& setup);
    // Main thread: the setup last published.
    const DetectorSetup& setup() const { return setup_.current().setup; }
    // The gain stage starts again from unity at the next buffer.
    void resetGain() { gainResetPending_.store(true, std::memory_order_release); }
    // Frees what the audio thread has let go of (main thread).
    void reclaim() { setup_.reclaim(); }

    // One captured buffer.
    void process(const AudioBufferView& buffer, const Outputs& outputs) noexcept;

    // Audio thread (or once it has stopped): what is in force.
    const DetectorParameters& adoptedParameters() const { return adoptedParameters_; }
    const EnvelopeFollower& follower() const { return follower_; }
    const EnvelopeFollower& rawFollower() const { return rawFollower_; }
    const DetectionFilter& detectionFilter() const { return detectionFilter_; }

    PendingLevels& pending() { return pending_; }
    // The gain stage's smoothed linear gain.
    float appliedGain() const { return appliedGain_.load(std::memory_order_relaxed); }
    // Buffers replaced by silence because they held NaN, infinity or absurd values.
    long rejectedBuffers() const { return rejectedBuffers_.load(std::memory_order_relaxed); }
    int maxFrames() const { return static_cast<int>(mono_.size()); }

private:
    struct Numbered {
        DetectorSetup setup;
        std::uint64_t number = 0;
    };
    struct PieceLevels {
        double envelopeDb;
        double rawEnvelopeDb;
        double peakDb;  // the largest of the piece's chunks
    };
    void adopt(const Numbered& next) noexcept;
    PieceLevels processPiece(const AudioBufferView& buffer, int offset, int frames, const DetectorSetup& s,
                             const Outputs& outputs) noexcept;
    void mixToMono(const AudioBufferView& buffer, int offset, int frames, int channel) noexcept;
    bool isClean(int frames) const noexcept;
    void applyGainStage(int offset, int frames, double detectorDb, double sampleRate, const DetectorParameters& p,
                        PassthroughRing* ring) noexcept;

    Published<Numbered> setup_;
    std::uint64_t published_ = 0;  // main thread: the number of the last setup published
    PendingLevels pending_;

    // Audio thread only (sized by prepare).
    std::uint64_t adoptedNumber_ = 0;
    DetectorParameters adoptedParameters_;
    double adoptedRate_ = 0;
    EnvelopeFollower follower_;
    EnvelopeFollower rawFollower_;
    DetectionFilter detectionFilter_;
    BiquadCascade weighting_;  // the three A-weighting sections, in order
    SpectrumAnalyzer detectorSpectrum_;
    std::vector<float> mono_;
    std::vector<float> weighted_;
    std::vector<float> dry_;
    SpectrumAnalyzer::BandPowers bandPowers_{};

    std::atomic<float> appliedGain_{1.0f};
    std::atomic<bool> gainResetPending_{false};
    std::atomic<bool> resetPending_{false};
    std::atomic<long> rejectedBuffers_{0};
};

}  // namespace hushnow
