#pragma once

#include "app/settings/Settings.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace hushnow::test {

// A room the voice band hears only part of: a steady offset, which the band's
// low cut takes away, under a 1 kHz tone inside the band. Heard flat through
// a settled RMS detector, the room reads 10·log10(0.12² + 0.1²/2) dBFS and
// the detector behind the voice band only the tone, 20·log10(0.1/√2) dBFS
// (less the band's few hundredths of a decibel at 1 kHz).
struct BandSplitRoom {
    static constexpr int sampleRate = 48000;
    static constexpr int frames = sampleRate / 2;  // enough for the RMS window to settle
    static inline const double roomDb = 10 * std::log10(0.0144 + 0.005);
    static inline const double detectorDb = 10 * std::log10(0.005);

    static void configure(Settings& settings) {
        settings.setWeighting(LevelWeighting::flat);
        settings.setMode(DetectorMode::rms);
        settings.setRmsWindowMs(50);
        settings.setAttackMs(0.01);
        settings.setReleaseMs(0.01);
        settings.setDetectionFilterMode(DetectionFilterMode::voice);
    }

    static std::vector<float> samples() {
        std::vector<float> out(frames);
        for (int i = 0; i < frames; ++i)
            out[static_cast<std::size_t>(i)] =
                static_cast<float>(0.12 + 0.1 * std::sin(2 * std::numbers::pi * 1000.0 * i / sampleRate));
        return out;
    }
};

}  // namespace hushnow::test
