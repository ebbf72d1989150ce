#pragma once

#include "dsp/LevelHistory.h"

#include <vector>

namespace hushnow {

// The arithmetic of the level-over-time scopes: the scale that follows the
// quietest recent level, where each history sample sits, the grid, the labels
// and the trigger strip.
struct LevelScopeMapping {
    static constexpr double ceilingDb = 0;

    // 10 dB steps with at least 8 dB below the lower of the threshold and the
    // quietest measured detector level; -120 ... -40.
    static double floorDb(const std::vector<LevelHistorySample>& history, double thresholdDb);

    // Newest sample at the right edge, one step per publishing tick.
    static double x(int index, int count, int capacity, double width);
    // The distance between neighbouring samples.
    static double step(int capacity, double width);
    // A level clamped to floor ... ceiling, 0 at the top.
    static double y(double levelDb, double floorDb, double ceilingDb, double height);

    static double gridStep(bool compact, double floorDb, double ceilingDb);
    // floor + step, floor + 2 step, ... below 0, and 0 itself when the steps land on it.
    static std::vector<double> gridValues(bool compact, double floorDb, double ceilingDb);

    static double labelStep(double floorDb);
    // floor + s, floor + 2 s, ... through -s.
    static std::vector<double> labelValues(double floorDb);
    // Vertical centre of a level's label.
    static double labelY(double levelDb, double floorDb, double height);

    struct Run {
        double left;
        double right;
    };
    // One span per run of triggered samples, at least 1 pixel wide; a run
    // that reaches the newest sample ends at the right edge.
    static std::vector<Run> triggerRuns(const std::vector<LevelHistorySample>& history, int capacity, double width);

    // How many samples `after` holds beyond `before` when it is `before`
    // moved on (the newest samples appended, the oldest dropped once full):
    // then every sample both hold moved left by that many steps and the
    // picture can scroll. 0 when it is anything else, or when fewer than two
    // samples stay.
    static int newSamples(const std::vector<LevelHistorySample>& before, const std::vector<LevelHistorySample>& after);
};

}  // namespace hushnow
