#pragma once

#include "dsp/DetectorMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hushnow {

// What the ballistics settings do to a standard test, without any audio: a
// quiet room (-55 dBFS), a two-second burst of noise at -20 dBFS RMS, quiet
// again. Both detector kinds follow the same noise; the chosen one drives a
// trigger with the sign's hold times. Pure and deterministic: the same inputs
// give the same result on every run.
struct BallisticsSimulation {
    struct Inputs {
        DetectorMode mode = DetectorMode::rms;
        double attackMs = 50;
        double releaseMs = 500;
        double rmsWindowMs = 300;
        double holdOnMs = 0;
        double holdOffMs = 0;
        double thresholdDb = -28;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    struct Point {
        double seconds;
        double levelDb;
    };

    struct Result {
        double lengthSeconds = 4;
        std::vector<Point> chosen;  // the chosen detector's envelope
        std::vector<Point> other;   // the other detector's, for comparison
        std::optional<double> showSeconds;
        // The clear that follows the last show (none while it stays on).
        std::optional<double> clearSeconds;
        // Longest stretch the chosen envelope stayed at or over the threshold.
        double longestOverSeconds = 0;
        bool reachedThreshold = false;
        // Peak level minus RMS level late in the burst.
        double gapDb = 0;
    };

    static constexpr double sampleRate = 8000;
    static constexpr double burstStart = 0.4;
    static constexpr double burstLength = 2.0;
    static constexpr double burstDb = -20;
    static constexpr double quietDb = -55;
    static constexpr std::uint64_t seed = 1592594996;

    // 4 s, or as long as the release and the hide delay need, at most 16 s.
    static double lengthSeconds(const Inputs& inputs);
    static Result run(const Inputs& inputs);

    // One sentence on when the sign shows and clears, or why it never does;
    // `actionNoun` names what triggers ("The sign"). Runs the simulation
    // only when the threshold is inside the test's range.
    static std::string summary(const Inputs& inputs, const std::string& actionNoun);
    // The same from a result already computed for these inputs.
    static std::string summary(const Inputs& inputs, const Result& result, const std::string& actionNoun);
    // What the preview shows, for the hover help.
    static std::string help(DetectorMode mode);
};

}  // namespace hushnow
