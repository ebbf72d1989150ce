#pragma once

namespace hushnow {

// The arithmetic of the side-chain band's two corners: where a frequency sits
// on a logarithmic axis and back, and the bounds a moved corner keeps. The low
// cut stays at 20 Hz or more, the high cut at 18 kHz or less, and the two at
// least a factor of 1.2 apart. Each bound is applied in turn, so corners that
// were stored crossed still give a defined result.
struct SidechainCorners {
    static constexpr double lowestHz = 20;
    static constexpr double highestHz = 18000;
    static constexpr double spacing = 1.2;

    // x along an axis `width` wide over minHz ... maxHz; 0 on an empty axis.
    static double position(double hz, double width, double minHz, double maxHz);
    // The frequency at x; minHz on an empty axis.
    static double frequencyAt(double x, double width, double minHz, double maxHz);

    // A low cut moved to `hz`: raised to 20 Hz, then lowered to highCutHz / 1.2.
    static double lowCut(double hz, double highCutHz);
    // A high cut moved to `hz`: raised to lowCutHz × 1.2, then lowered to 18 kHz.
    static double highCut(double hz, double lowCutHz);

    // Filter sections per side for a slope: one per 12 dB/oct, 1 to 4.
    static int sectionsPerSide(int slopeDbPerOctave);
};

}  // namespace hushnow
