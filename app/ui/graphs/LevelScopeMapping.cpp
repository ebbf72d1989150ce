/*
 * Pure arithmetic for the level scopes: floorDb picks the scale's bottom from the history and
 * threshold, x, step and y place samples, the grid and label functions step up from the floor,
 * triggerRuns turns triggered samples into strip spans, and newSamples finds how far a new history
 * moved on from the old one.
 */
#include "app/ui/graphs/LevelScopeMapping.h"

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

// Detector levels at or below this are left out of the floor.
constexpr double measuredAboveDb = -140;

// Steps from a base without accumulating rounding: base + k * step for k = 1, 2, ...
template <typename Keep>
std::vector<double> steps(double base, double step, Keep keep) {
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(base)) return values;
    // At most 999 values; the list ends at the first value keep rejects.
    for (int k = 1; k < 1000; ++k) {
        const double v = base + k * step;
        if (!keep(v)) break;
        values.push_back(v);
    }
    return values;
}

}  // namespace

double LevelScopeMapping::floorDb(const std::vector<LevelHistorySample>& history, double thresholdDb) {
    // A non-finite threshold starts the search from the ceiling, 0 dB.
    double lowest = std::isfinite(thresholdDb) ? thresholdDb : ceilingDb;
    for (const LevelHistorySample& s : history)
        if (s.detectorDb > measuredAboveDb) lowest = std::min(lowest, static_cast<double>(s.detectorDb));
    // E.g. a lowest level of -53: (-61) / 10 floors to -7, so -70; a lowest of -20 gives -30,
    // raised to -40.
    return std::clamp(std::floor((lowest - 8) / 10) * 10, -120.0, -40.0);
}

double LevelScopeMapping::x(int index, int count, int capacity, double width) {
    // With capacity 101 and width 500 the newest sample sits at 500 and one 100 steps older at 0;
    // a short history still ends at the right edge. The max keeps capacity 1 from dividing by
    // zero.
    return width - width * (count - 1 - index) / std::max(capacity - 1, 1);
}

double LevelScopeMapping::step(int capacity, double width) { return width / std::max(capacity - 1, 1); }

double LevelScopeMapping::y(double levelDb, double floorDb, double ceilingDb, double height) {
    const double v = std::clamp(levelDb, floorDb, ceilingDb);
    // E.g. floor -60, ceiling 0, height 150: -30 dB maps to 75.
    return height - height * (v - floorDb) / (ceilingDb - floorDb);
}

double LevelScopeMapping::gridStep(bool compact, double floorDb, double ceilingDb) {
    const double span = ceilingDb - floorDb;
    // E.g. compact with floor -90 (span 90) steps by 30; full size with floor -60 steps by 10.
    if (compact) return span > 60 ? 30 : 20;
    return span > 80 ? 20 : 10;
}

std::vector<double> LevelScopeMapping::gridValues(bool compact, double floorDb, double ceilingDb) {
    return steps(floorDb, gridStep(compact, floorDb, ceilingDb), [](double v) { return v <= 0; });
}

// Measured against 0 dB: floor -90 gives 20, floor -60 gives 10.
double LevelScopeMapping::labelStep(double floorDb) { return 0 - floorDb > 80 ? 20 : 10; }

std::vector<double> LevelScopeMapping::labelValues(double floorDb) {
    const double s = labelStep(floorDb);
    // Labels stop at -s, so there is none at 0: floor -60 gives -50 ... -10.
    return steps(floorDb, s, [s](double v) { return v <= -s; });
}

double LevelScopeMapping::labelY(double levelDb, double floorDb, double height) {
    // The scale here runs from the floor to 0, and the result is 7 pixels above the level's line.
    return height - (levelDb - floorDb) / (0 - floorDb) * height - 7;
}

std::vector<LevelScopeMapping::Run> LevelScopeMapping::triggerRuns(const std::vector<LevelHistorySample>& history,
                                                                   int capacity, double width) {
    std::vector<Run> runs;
    const int n = static_cast<int>(history.size());
    int j = 0;
    while (j < n) {
        if (!history[static_cast<std::size_t>(j)].triggered) {
            ++j;
            continue;
        }
        const int first = j;
        while (j < n && history[static_cast<std::size_t>(j)].triggered) ++j;
        const double left = x(first, n, capacity, width);
        // A run that ends before the newest sample ends at the x of the first untriggered one.
        const double right = j < n ? x(j, n, capacity, width) : width;
        // Kept at least 1 pixel wide so a single triggered sample still shows.
        runs.push_back({left, std::max(right, left + 1)});
    }
    return runs;
}

int LevelScopeMapping::newSamples(const std::vector<LevelHistorySample>& before,
                                  const std::vector<LevelHistorySample>& after) {
    const auto n0 = static_cast<std::ptrdiff_t>(before.size()), n1 = static_cast<std::ptrdiff_t>(after.size());
    // A longer jump (a view shown again after a while) is drawn afresh anyway.
    constexpr std::ptrdiff_t longestJump = 64;
    // At least the growth in length, and at least 1.
    const std::ptrdiff_t fewest = std::max<std::ptrdiff_t>(1, n1 - n0);
    // Tries at most 65 counts, and none that would keep fewer than two of the samples in `after`.
    for (std::ptrdiff_t m = fewest; m <= std::min(n1 - 2, fewest + longestJump); ++m) {
        // The samples both would hold if `after` is `before` moved on by m.
        const std::ptrdiff_t kept = std::min(n0, n1 - m);
        if (kept < 2) break;
        // E.g. two full histories of 10: m = 1 compares before[1 ... 9] with after[0 ... 8].
        if (std::equal(before.end() - kept, before.end(), after.begin() + (n1 - m - kept))) return static_cast<int>(m);
    }
    return 0;
}

}  // namespace hushnow
