/*
 * Makes synthetic data without any audio path: a level history, a spectrum frame and a set of
 * profile weights. Fixed random seeds make every picture drawn from them repeat exactly.
 */
#include "tools/hushnow-snapshots/SampleData.h"

#include "dsp/CompressorCurve.h"
#include "dsp/DetectionBands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace hushnow::snapshots {

std::vector<LevelHistorySample> talkingRoom(int count, double thresholdDb, double ratio, double kneeDb) {
    // The triggered flag needs 24 ticks in a row over the threshold to turn on, and 75 in a row
    // under it to turn off. A single tick on the other side resets the count.
    constexpr int holdOnTicks = 24;   // 800 ms at 30 per second
    constexpr int holdOffTicks = 75;  // 2500 ms
    std::mt19937 rng(7);
    std::normal_distribution<double> jitter(0, 1.5);
    std::vector<LevelHistorySample> history;
    bool triggered = false;
    int over = 0, under = 0;
    for (int t = 0; t < count; ++t) {
        // The phase spans one turn over `count`, so the room's shape is the same however many
        // samples are asked for.
        const double phase = 2 * std::numbers::pi * t / count;
        // The slow sine swings the detector between about -64 and -24 dB, with faster ripple and
        // Gaussian jitter of 1.5 dB on top.
        const double detector = -44 + 20 * std::sin(phase * 1.3 - 1.2) + 5 * std::sin(phase * 11) + jitter(rng);
        const double raw = detector + 4 + 2 * std::sin(phase * 7);
        if (detector > thresholdDb) {
            ++over;
            under = 0;
            if (over >= holdOnTicks) triggered = true;
        } else {
            ++under;
            over = 0;
            if (under >= holdOffTicks) triggered = false;
        }
        // The gain reduction comes from the real compressor curve for the given threshold, ratio
        // and knee, and is subtracted from the raw level.
        const double reduction = CompressorCurve::gainReductionDb(detector, thresholdDb, ratio, kneeDb);
        history.push_back({static_cast<float>(detector), static_cast<float>(raw), static_cast<float>(raw + 6),
                           static_cast<float>(thresholdDb), triggered, static_cast<float>(raw - reduction)});
    }
    return history;
}

SpectrumFrame voiceSpectrum() {
    constexpr double rate = 48000;
    std::vector<float> bins(1024);
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 3);
    // 48000 / 2048 = 23.4375 Hz per bin, so 1024 bins reach 24 kHz.
    const double binWidth = rate / 2048;
    for (std::size_t k = 0; k < bins.size(); ++k) {
        // A 10 Hz floor keeps log2 finite for bin 0.
        const double f = std::max(k * binWidth, 10.0);
        // Room noise falling with frequency, with speech harmonics of 140 Hz in the voice band.
        double db = -58 - 9 * std::log2(f / 100);
        const double harmonic = std::fmod(f, 140.0);
        const double nearHarmonic = std::min(harmonic, 140 - harmonic);
        const double voiceBand = std::exp(-std::pow(std::log2(f / 700), 2) / 2.5);
        // Peaks about 12 Hz wide at each 140 Hz harmonic, up to 34 dB high where the band centred
        // on 700 Hz is strongest.
        db += 34 * voiceBand * std::exp(-nearHarmonic * nearHarmonic / 300);
        bins[k] = static_cast<float>(std::clamp(db + noise(rng), -140.0, 0.0));
    }
    SpectrumFrame frame(std::move(bins), rate);
    // The band levels are set to fixed figures, not measured from the bins.
    frame.lowDb = -46;
    frame.voiceDb = -31;
    frame.highDb = -63;
    return frame;
}

std::vector<float> talkingWeights() {
    std::vector<float> w(DetectionBands::count);
    for (int i = 0; i < DetectionBands::count; ++i) {
        const double centre = DetectionBands::centers()[static_cast<std::size_t>(i)];
        // Centred on 900 Hz and three times wider in octaves than HomeScenes' profiles, and not
        // normalised.
        w[static_cast<std::size_t>(i)] = static_cast<float>(std::exp(-std::pow(std::log2(centre / 900), 2) / 3));
    }
    return w;
}

}  // namespace hushnow::snapshots
