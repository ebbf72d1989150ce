#pragma once

#include <vector>

namespace hushnow {

// One publishing tick of the detector, as the scrolling scopes draw it.
struct LevelHistorySample {
    float detectorDb;   // detector envelope, dBFS
    float rawDb;        // raw envelope before the side-chain filter, dBFS
    float peakDb;       // sample peak, dBFS
    float thresholdDb;  // threshold at that tick, dBFS
    bool triggered;     // trigger state after that tick
    float outputDb;     // level the compressor would output, dB

    // What empty slots hold: silence under the default threshold.
    static LevelHistorySample filler() { return {-120.0f, -120.0f, -120.0f, -30.0f, false, -120.0f}; }

    friend bool operator==(const LevelHistorySample&, const LevelHistorySample&) = default;
};

// A fixed-size ring of the most recent samples, read oldest first.
// Main thread only.
class LevelHistory {
public:
    // 15 seconds at the publishing rate of 30 per second.
    static constexpr int monitorCapacity = 450;
    static constexpr double samplesPerSecond = 30.0;

    // A capacity below 1 is taken as 1.
    explicit LevelHistory(int capacity);

    void append(const LevelHistorySample& sample);
    void clear();
    // The valid samples, oldest first.
    std::vector<LevelHistorySample> snapshot() const;

    int capacity() const { return capacity_; }
    // Seconds the full ring spans.
    double duration() const { return capacity_ / samplesPerSecond; }

private:
    std::vector<LevelHistorySample> buffer_;
    int index_ = 0;   // slot the next sample goes to
    int filled_ = 0;  // valid samples, 0 ... capacity
    int capacity_;
};

}  // namespace hushnow
