#pragma once

#include "app/settings/SettingsTable.h"

namespace hushnow {

// The arithmetic of the side-chain band's two corners: where a frequency sits
// on a logarithmic axis and back, and the bounds a moved corner keeps. Each
// corner stays in the range the settings declare for it (the range the
// detector's band filter holds it to: low cut 20 Hz ... 2 kHz, high cut
// 500 Hz ... 18 kHz), and the two at least a factor of 1.2 apart. The range
// is applied last, so corners that were stored crossed still give a corner
// the detector uses as it stands.
struct SidechainCorners {
    static constexpr SettingBounds lowCutRange = *SettingsTable::sidechainHighpassHz.bounds;
    static constexpr SettingBounds highCutRange = *SettingsTable::sidechainLowpassHz.bounds;
    static constexpr double spacing = 1.2;

    // x along an axis `width` wide over minHz ... maxHz; 0 on an empty axis.
    static double position(double hz, double width, double minHz, double maxHz);
    // The frequency at x; minHz on an empty axis.
    static double frequencyAt(double x, double width, double minHz, double maxHz);

    // A low cut moved to `hz`: lowered to highCutHz / 1.2, then kept in 20 Hz ... 2 kHz.
    static double lowCut(double hz, double highCutHz);
    // A high cut moved to `hz`: raised to lowCutHz × 1.2, then kept in 500 Hz ... 18 kHz.
    static double highCut(double hz, double lowCutHz);

    // Filter sections per side for a slope: one per 12 dB/oct, 1 to 4.
    static int sectionsPerSide(int slopeDbPerOctave);
};

}  // namespace hushnow
