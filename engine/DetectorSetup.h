#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/DetectionFilter.h"
#include "dsp/DetectionFilterMode.h"
#include "dsp/DetectorMode.h"
#include "dsp/EnvelopeFollower.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hushnow {

// The scalars the detection path reads for every buffer.
struct DetectorParameters {
    bool processAudio = false;  // the gain stage runs and feeds pass-through
    DetectionFilterMode filterMode = DetectionFilterMode::off;
    int inputChannel = -1;  // < 0 or beyond the device: every channel averaged
    bool weighted = false;  // A-weighting before the detector
    double thresholdDb = -30;
    double ratio = 4;
    double kneeDb = 6;
    double makeupDb = 0;  // already resolved from the automatic make-up when that is on

    friend bool operator==(const DetectorParameters&, const DetectorParameters&) = default;
};

// What the detector is made from, as plain values: the settings it reads and
// the enabled trained profiles' weights, in list order.
struct DetectorSettings {
    using WeightList = std::vector<std::vector<float>>;

    DetectorParameters parameters;
    DetectorMode mode = DetectorMode::rms;
    double attackMs = 20;
    double releaseMs = 400;
    double rmsWindowMs = 300;
    double highpassHz = 300;
    double lowpassHz = 3500;
    int slopeDbPerOctave = 12;
    WeightList weights;

    friend bool operator==(const DetectorSettings&, const DetectorSettings&) = default;
};

// Everything the capture thread needs to detect at one sample rate: the
// scalars, both followers' coefficients, the side-chain filter's and the
// A-weighting's sections, and the trained weights. Built whole on the main
// thread and handed to the capture thread whole, so a preset is never seen
// half applied.
struct DetectorSetup {
    using WeightList = DetectorSettings::WeightList;

    double sampleRate = 48000;
    DetectorParameters parameters;
    EnvelopeFollower::Setup follower;  // the detector's and the raw level's alike
    DetectionFilter::Design filter;
    std::array<BiquadCoefficients, 3> weighting{};
    WeightList weights;

    // The one way a setup is made: a pure function of the settings and the rate.
    static DetectorSetup make(const DetectorSettings& settings, double sampleRate);

    friend bool operator==(const DetectorSetup&, const DetectorSetup&) = default;
};

}  // namespace hushnow
