#pragma once

#include "dsp/LevelHistory.h"
#include "dsp/SpectrumFrame.h"

#include <vector>

namespace hushnow::snapshots {

// A room that talks, gets loud enough to trigger once and calms down again,
// as the publishing step would have recorded it with the given settings.
std::vector<LevelHistorySample> talkingRoom(int count, double thresholdDb, double ratio, double kneeDb);

// A spectrum of voices over a little room noise, analysed at 48 kHz.
SpectrumFrame voiceSpectrum();

// A trained "talking" profile: weight on the voice bands.
std::vector<float> talkingWeights();

}  // namespace hushnow::snapshots
