#pragma once

namespace hushnow {

// Static transfer curve of a downward compressor with a soft knee centred on
// the threshold. All levels in dB.
struct CompressorCurve {
    // Gain reduction for an input level, never negative. Ratios at or below 1
    // reduce nothing; knees at or below 0.01 dB are hard.
    static double gainReductionDb(double inputDb, double thresholdDb, double ratio, double kneeDb);
    // The input minus its gain reduction (no make-up).
    static double outputDb(double inputDb, double thresholdDb, double ratio, double kneeDb);
};

}  // namespace hushnow
