#pragma once

#include <optional>

namespace hushnow {

// The detector's state at one publishing tick, copied between threads.
// Levels in dBFS; −120 means nothing measured yet.
struct LevelSnapshot {
    double envelopeDb = -120;         // detector envelope (behind the side-chain filter, or the trained level)
    double rawEnvelopeDb = -120;      // same follower settings before the side-chain filter
    double peakDb = -120;             // largest sample peak since the previous tick
    double peakHoldDb = -120;         // held peak
    double gainReductionDb = 0;       // of envelopeDb on the transfer curve, ≥ 0
    bool isOver = false;              // envelopeDb at or above the threshold
    std::optional<double> overSince;  // clock seconds when the current stretch over began

    friend bool operator==(const LevelSnapshot&, const LevelSnapshot&) = default;
};

}  // namespace hushnow
