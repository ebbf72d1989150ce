/*
 * Computes a downward compressor's gain reduction from how far the input is over the threshold,
 * using a hard corner or a quadratic knee, and derives the output level from that reduction.
 */
#include "dsp/CompressorCurve.h"

namespace hushnow {

double CompressorCurve::gainReductionDb(double inputDb, double thresholdDb, double ratio, double kneeDb) {
    const double over = inputDb - thresholdDb;
    const double r = ratio > 1 ? ratio : 1;
    const double slope = 1 - 1 / r;

    if (kneeDb <= 0.01) return over > 0 ? over * slope : 0;

    if (over <= -kneeDb / 2) return 0;
    if (over >= kneeDb / 2) return over * slope;
    // The quadratic meets both straight pieces with matching value and slope.
    const double into = over + kneeDb / 2;
    // Example: knee 6 dB, ratio 4, input at the threshold gives into = 3 and slope 0.75, so the
    // reduction is 0.75·9/12 ≈ 0.56 dB.
    return slope * into * into / (2 * kneeDb);
}

double CompressorCurve::outputDb(double inputDb, double thresholdDb, double ratio, double kneeDb) {
    return inputDb - gainReductionDb(inputDb, thresholdDb, ratio, kneeDb);
}

}  // namespace hushnow
