#pragma once

#include "dsp/DetectionFilterMode.h"

namespace hushnow {

// What the detection path reads of the settings for every buffer, handed to
// it as one record so that a preset is never seen half applied.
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

}  // namespace hushnow
