#pragma once

namespace hushnow {

// One second-order section, a0 normalised to 1:
// y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2].
struct BiquadCoefficients {
    float b0 = 1;
    float b1 = 0;
    float b2 = 0;
    float a1 = 0;
    float a2 = 0;

    static constexpr BiquadCoefficients passthrough() { return {1, 0, 0, 0, 0}; }

    // Audio-cookbook designs. The corner is kept between 10 Hz and 45 % of the
    // sample rate (the upper limit wins if the two cross). Computed in double,
    // stored as float.
    static BiquadCoefficients highpass(double freq, double q, double sampleRate);
    static BiquadCoefficients lowpass(double freq, double q, double sampleRate);

    // Magnitude response in dB at a frequency; −400 where the denominator vanishes.
    double responseDb(double atHz, double sampleRate) const;

    friend bool operator==(const BiquadCoefficients&, const BiquadCoefficients&) = default;
};

}  // namespace hushnow
