/*
 * Builds a DetectorSetup from settings and a sample rate, turning the follower times, filter
 * corners and slope into coefficients for that rate.
 */
#include "engine/DetectorSetup.h"

#include "dsp/AWeighting.h"

namespace hushnow {

DetectorSetup DetectorSetup::make(const DetectorSettings& settings, double sampleRate) {
    DetectorSetup s;
    s.sampleRate = sampleRate;
    s.parameters = settings.parameters;
    s.follower = EnvelopeFollower::Setup::make(sampleRate, settings.mode, settings.attackMs, settings.releaseMs,
                                               settings.rmsWindowMs);
    // The slope in dB per octave becomes a count of sections per side before the filter is
    // designed for this rate.
    s.filter =
        DetectionFilter::Design::make(settings.parameters.filterMode, settings.highpassHz, settings.lowpassHz,
                                      DetectionFilter::sectionsPerSideForSlope(settings.slopeDbPerOctave), sampleRate);
    // The A-weighting depends only on the rate, so a new device rate needs a new setup even when
    // no setting changed.
    s.weighting = AWeighting::sections(sampleRate);
    s.weights = settings.weights;
    return s;
}

}  // namespace hushnow
