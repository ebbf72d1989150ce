#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "dsp/Uuid.h"

namespace hushnow {

// The spectral signature of one kind of sound, learned by recording the room
// without and then with it: one weight per detection band.
struct TrainedProfile {
    Uuid id;
    std::string name;
    std::vector<float> weights;  // non-negative, summing to 1 when produced by training
    // Kept at whole microseconds, the resolution the stored form carries exactly.
    std::chrono::system_clock::time_point createdAt;
    bool isEnabled = true;
    std::optional<std::string> recordingFilename;

    friend bool operator==(const TrainedProfile&, const TrainedProfile&) = default;

    // Learns a profile from the mean band powers (linear) of the room with the
    // sound and without it. No profile when a list is not one per band or the
    // sound does not stand out by more than 1 dB anywhere.
    static std::optional<TrainedProfile> train(std::string name, const std::vector<double>& targetPower,
                                               const std::vector<double>& backgroundPower);

    // How strongly the band powers match, in dB: the weighted mean power.
    // -120 when the count differs from the number of weights.
    double score(const double* bandPowers, std::size_t count) const;
    double score(const std::vector<double>& bandPowers) const;

    // The weights scaled so the largest is 1, for drawing.
    std::vector<float> displayWeights() const;

    // Centre frequency of the heaviest band ("179 Hz", "2.2 kHz"); "--" when none.
    std::string dominantBandLabel() const;
};

// Timestamps are stored as seconds since 2001-01-01 00:00:00 UTC.
double secondsSinceReferenceDate(std::chrono::system_clock::time_point time);
// Rounded to the nearest microsecond and held within the clock's range.
std::chrono::system_clock::time_point timeFromReferenceSeconds(double seconds);

// One profile as a JSON object, and back; no value when a required key is
// missing or has the wrong type.
nlohmann::json toJson(const TrainedProfile& profile);
std::optional<TrainedProfile> fromJson(const nlohmann::json& object);

// The profiles file: a compact JSON array. Decoding gives no value when the
// text is not a JSON array or any element cannot be read.
std::string encodeProfiles(const std::vector<TrainedProfile>& profiles);
std::optional<std::vector<TrainedProfile>> decodeProfiles(std::string_view json);

}  // namespace hushnow
