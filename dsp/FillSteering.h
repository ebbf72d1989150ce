#pragma once

namespace hushnow {

// Steers a resampler's ratio so that a ring between two clocks holds its
// target fill on average: a slow proportional-integral loop on the fill,
// smoothed over about half a second. The integral learns the two clocks'
// real ratio (a USB microphone's crystal is off by up to a few hundred parts
// per million), so in the steady state the pitch is the captured one; the
// block-wise arrival of capture buffers, which makes the momentary fill jump
// by a whole buffer, moves it by far less than a cent.
//
// Used on the output thread only: plain arithmetic, no allocation.
class FillSteering {
public:
    // Largest correction either way: 0.5 %, under a tenth of a semitone,
    // reached only while a large error is being worked off.
    static constexpr double maximumCorrection = 0.005;

    // Takes one read of `frames` output frames at `outputRate` with `held`
    // frames in a ring whose target is `target`. Returns the factor to play
    // faster by: 0.001 plays 0.1 % faster and drains the ring.
    double update(int held, int target, int frames, double outputRate);

    // Forget the smoothed fill and the learnt ratio (a new stream).
    void reset();

    double smoothedFill() const { return smoothedFill_; }
    double learntCorrection() const { return integral_; }

private:
    static constexpr double smoothingSeconds = 0.5;
    // A whole target of error asks for 0.4 % at once and adds 0.02 % a
    // second to the learnt ratio: settled within half a minute, without
    // overshooting into an underrun.
    static constexpr double proportionalGain = 0.004;
    static constexpr double integralGainPerSecond = 0.0002;

    double smoothedFill_ = -1;  // < 0: no read yet
    double integral_ = 0;
};

}  // namespace hushnow
