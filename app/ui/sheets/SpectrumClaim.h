#pragma once

namespace hushnow {

class AudioMonitor;

// One view's share of the display spectrum: taken at most once, given back at
// most once, so shows, hides and destruction in any order stay balanced.
class SpectrumClaim {
public:
    explicit SpectrumClaim(AudioMonitor& monitor) : monitor_(monitor) {}
    ~SpectrumClaim() { release(); }
    SpectrumClaim(const SpectrumClaim&) = delete;
    SpectrumClaim& operator=(const SpectrumClaim&) = delete;

    void claim();
    void release();
    bool isHeld() const { return held_; }

private:
    AudioMonitor& monitor_;
    bool held_ = false;
};

}  // namespace hushnow
