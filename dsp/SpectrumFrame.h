#pragma once

#include <vector>

namespace hushnow {

// One analysed spectrum, copied to whoever draws or learns from it.
struct SpectrumFrame {
    std::vector<float> magnitudesDb;  // 1024 bins in dB, floor −140
    double sampleRate;                // Hz
    double lowDb = -120;              // power of 20 … 250 Hz
    double voiceDb = -120;            // power of 250 … 4000 Hz
    double highDb = -120;             // power of 4000 … 16000 Hz
    std::vector<double> bandPowers;   // linear power of each detection band

    // Band levels at −120 and no band powers.
    SpectrumFrame(std::vector<float> magnitudesDb, double sampleRate);

    // Hz per bin: sampleRate / (2 × bins); 0 for a frame without bins.
    double binWidth() const;
};

}  // namespace hushnow
