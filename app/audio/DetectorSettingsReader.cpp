/*
 * Builds the detector's setup record from the settings store, and wires every setting that record
 * takes to one change callback. read copies each value once into a fresh DetectorSettings,
 * resolving the make-up gain and the weighting choice on the way, and moves the given trained
 * weights in. subscribe connects the change signal of each setting read() uses to the caller's
 * callback, so the caller can read again after each change.
 */
#include "app/audio/DetectorSettingsReader.h"

#include "app/settings/Settings.h"

namespace hushnow::DetectorSettingsReader {

DetectorSettings read(const Settings& settings, DetectorSettings::WeightList weights) {
    DetectorSettings d;
    DetectorParameters& p = d.parameters;
    p.processAudio = settings.processAudio();
    p.filterMode = settings.detectionFilterMode();
    p.inputChannel = settings.inputChannel();
    p.weighted = settings.weighting() == LevelWeighting::aWeighted;
    p.thresholdDb = settings.thresholdDb();
    p.ratio = settings.ratio();
    p.kneeDb = settings.kneeDb();
    // With automatic make-up on, the computed make-up replaces the manual gain, so the detection
    // path only ever sees the resolved figure.
    p.makeupDb = settings.autoMakeup() ? settings.automaticMakeupDb() : settings.makeupGainDb();
    d.mode = settings.mode();
    d.attackMs = settings.attackMs();
    d.releaseMs = settings.releaseMs();
    d.rmsWindowMs = settings.rmsWindowMs();
    d.highpassHz = settings.sidechainHighpassHz();
    d.lowpassHz = settings.sidechainLowpassHz();
    d.slopeDbPerOctave = settings.sidechainSlope();
    d.weights = std::move(weights);
    return d;
}

void subscribe(Settings& settings, QObject* context, const std::function<void()>& changed) {
    Settings* s = &settings;
    // The inner lambda keeps its own copy of `changed`, so the callback outlives this call; each
    // connection is bound to `context` and ends when that object is destroyed.
    const auto on = [&](auto signal) { QObject::connect(s, signal, context, [changed] { changed(); }); };
    on(&Settings::modeChanged);
    on(&Settings::attackMsChanged);
    on(&Settings::releaseMsChanged);
    on(&Settings::rmsWindowMsChanged);
    on(&Settings::thresholdDbChanged);
    on(&Settings::ratioChanged);
    on(&Settings::kneeDbChanged);
    on(&Settings::makeupGainDbChanged);
    on(&Settings::autoMakeupChanged);
    on(&Settings::processAudioChanged);
    on(&Settings::inputChannelChanged);
    on(&Settings::weightingChanged);
    on(&Settings::detectionFilterModeChanged);
    on(&Settings::sidechainHighpassHzChanged);
    on(&Settings::sidechainLowpassHzChanged);
    on(&Settings::sidechainSlopeChanged);
}

}  // namespace hushnow::DetectorSettingsReader
