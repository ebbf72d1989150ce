/*
 * Maps frequencies to positions on a logarithmic axis and back, and clamps moved corners.
 */
#include "app/ui/sheets/SidechainCorners.h"

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

// The comparisons are negated so that NaN widths or frequencies also count as empty.
bool isEmptyAxis(double width, double minHz, double maxHz) { return !(width > 0) || !(minHz > 0) || !(maxHz > minHz); }

}  // namespace

double SidechainCorners::position(double hz, double width, double minHz, double maxHz) {
    if (isEmptyAxis(width, minHz, maxHz)) return 0;
    const double f = std::min(std::max(hz, minHz), maxHz);
    // Over 20 Hz to 20 kHz on a 600 px axis, 200 Hz lands at 600 × 1/3 = 200 px. frequencyAt maps
    // 200 px back to 200 Hz.
    return width * std::log10(f / minHz) / std::log10(maxHz / minHz);
}

double SidechainCorners::frequencyAt(double x, double width, double minHz, double maxHz) {
    if (isEmptyAxis(width, minHz, maxHz)) return minHz;
    const double u = std::min(std::max(x, 0.0), width) / width;
    return minHz * std::pow(maxHz / minHz, u);
}

double SidechainCorners::lowCut(double hz, double highCutHz) {
    return lowCutRange.clamped(std::min(hz, highCutHz / spacing));
}

double SidechainCorners::highCut(double hz, double lowCutHz) {
    return highCutRange.clamped(std::max(hz, lowCutHz * spacing));
}

// This uses integer division: 24 gives 2, 30 gives 2, and 6 gives 0, which is raised to 1.
int SidechainCorners::sectionsPerSide(int slopeDbPerOctave) { return std::clamp(slopeDbPerOctave / 12, 1, 4); }

}  // namespace hushnow
