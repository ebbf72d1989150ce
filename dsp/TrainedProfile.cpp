#include "dsp/TrainedProfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "dsp/DetectionBands.h"

namespace hushnow {
namespace {

using Clock = std::chrono::system_clock;
using Micros = std::chrono::microseconds;

// 2001-01-01 00:00:00 UTC in Unix time: the epoch of the stored timestamps.
constexpr std::int64_t referenceDateUnixSeconds = 978307200;
constexpr Micros referenceDate{referenceDateUnixSeconds * 1'000'000};

// The clock counts nanoseconds in 64 bits (about ±292 years around 1970);
// stored times beyond ±250 years of 2001 are held at that bound.
constexpr double maxReferenceSeconds = 250.0 * 365.25 * 86400.0;

constexpr double powerFloor = 1e-14;

double powerDb(double power) { return 10.0 * std::log10(std::max(power, powerFloor)); }

// The float as its shortest decimal, so 0.1f is written "0.1" rather than the
// digits of its exact binary value; it still reads back to the same float.
double shortestDouble(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

double secondsSinceReferenceDate(Clock::time_point time) {
    const Micros sinceUnix = std::chrono::round<Micros>(time.time_since_epoch());
    return static_cast<double>((sinceUnix - referenceDate).count()) / 1e6;
}

Clock::time_point timeFromReferenceSeconds(double seconds) {
    if (std::isnan(seconds)) seconds = 0;
    seconds = std::clamp(seconds, -maxReferenceSeconds, maxReferenceSeconds);
    // Rounding to whole microseconds undoes the division in the encoder exactly:
    // at these magnitudes a double resolves well below half a microsecond.
    const Micros sinceReference{std::llround(seconds * 1e6)};
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(referenceDate + sinceReference));
}

std::optional<TrainedProfile> TrainedProfile::train(std::string name, const std::vector<double>& targetPower,
                                                    const std::vector<double>& backgroundPower) {
    constexpr std::size_t bands = DetectionBands::count;
    if (targetPower.size() != bands || backgroundPower.size() != bands) return std::nullopt;

    // How many dB the sound stood above the room in each band.
    std::vector<float> w(bands, 0.0f);
    for (std::size_t i = 0; i < bands; ++i) {
        const double rise = powerDb(targetPower[i]) - powerDb(backgroundPower[i]);
        w[i] = rise >= 0 ? static_cast<float>(rise) : 0.0f;
    }

    const float strongest = *std::max_element(w.begin(), w.end());
    if (!(strongest > 1.0f)) return std::nullopt;

    // Bands that rose less than 15 % of the strongest rise are dropped, which
    // keeps the profile selective.
    const float cutoff = 0.15f * strongest;
    for (float& v : w)
        if (v < cutoff) v = 0.0f;

    float sum = 0.0f;
    for (float v : w) sum += v;
    // An infinite input power would leave infinite weights and no usable mean.
    if (!(sum > 0.0f) || !std::isfinite(sum)) return std::nullopt;
    for (float& v : w) v /= sum;

    return TrainedProfile{Uuid::random(), std::move(name), std::move(w), std::chrono::floor<Micros>(Clock::now()),
                          true,           std::nullopt};
}

double TrainedProfile::score(const double* bandPowers, std::size_t count) const {
    if (count != weights.size()) return -120.0;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bandPowers[i] * static_cast<double>(weights[i]);
    return powerDb(sum);
}

double TrainedProfile::score(const std::vector<double>& bandPowers) const {
    return score(bandPowers.data(), bandPowers.size());
}

std::vector<float> TrainedProfile::displayWeights() const {
    if (weights.empty()) return {};
    const float largest = *std::max_element(weights.begin(), weights.end());
    if (!(largest > 0.0f)) return weights;
    std::vector<float> scaled(weights);
    for (float& v : scaled) v /= largest;
    return scaled;
}

std::string TrainedProfile::dominantBandLabel() const {
    if (weights.empty()) return "--";
    const auto index = static_cast<std::size_t>(std::max_element(weights.begin(), weights.end()) - weights.begin());
    // A profile read from a hand-edited file may have more weights than bands.
    if (index >= DetectionBands::count) return "--";
    const double centre = DetectionBands::centers()[index];
    char text[32];
    if (centre >= 1000)
        std::snprintf(text, sizeof text, "%.1f kHz", centre / 1000);
    else
        std::snprintf(text, sizeof text, "%.0f Hz", centre);
    return text;
}

nlohmann::json toJson(const TrainedProfile& profile) {
    nlohmann::json weights = nlohmann::json::array();
    // JSON has no NaN or infinity (they would be written as null and make the
    // whole file unreadable); such a weight carries no meaning, so it is saved as 0.
    for (float w : profile.weights) weights.push_back(std::isfinite(w) ? shortestDouble(w) : 0.0);
    nlohmann::json object = {
        {"id", profile.id.toString()},    {"name", profile.name},
        {"weights", std::move(weights)},  {"createdAt", secondsSinceReferenceDate(profile.createdAt)},
        {"isEnabled", profile.isEnabled},
    };
    if (profile.recordingFilename) object["recordingFilename"] = *profile.recordingFilename;
    return object;
}

std::optional<TrainedProfile> fromJson(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto field = [&](const char* key) -> const nlohmann::json* {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    };

    const auto* id = field("id");
    const auto* name = field("name");
    const auto* weights = field("weights");
    const auto* createdAt = field("createdAt");
    const auto* isEnabled = field("isEnabled");
    if (!id || !id->is_string() || !name || !name->is_string() || !weights || !weights->is_array() || !createdAt ||
        !createdAt->is_number() || !isEnabled || !isEnabled->is_boolean())
        return std::nullopt;

    TrainedProfile profile;
    const auto uuid = Uuid::fromString(id->get_ref<const std::string&>());
    if (!uuid) return std::nullopt;
    profile.id = *uuid;
    profile.name = name->get<std::string>();

    profile.weights.reserve(weights->size());
    for (const auto& w : *weights) {
        if (!w.is_number()) return std::nullopt;
        const double value = w.get<double>();
        // A number a float cannot hold is as unreadable as a string would be.
        if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return std::nullopt;
        profile.weights.push_back(static_cast<float>(value));
    }

    profile.createdAt = timeFromReferenceSeconds(createdAt->get<double>());
    profile.isEnabled = isEnabled->get<bool>();

    // Optional: absent or null means no recording; any other type is a fault.
    if (const auto* file = field("recordingFilename"); file && !file->is_null()) {
        if (!file->is_string()) return std::nullopt;
        profile.recordingFilename = file->get<std::string>();
    }
    return profile;
}

std::string encodeProfiles(const std::vector<TrainedProfile>& profiles) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& profile : profiles) array.push_back(toJson(profile));
    // Names are whatever the user typed; bytes that are not UTF-8 are written
    // as U+FFFD rather than failing the whole save.
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<TrainedProfile>> decodeProfiles(std::string_view json) {
    const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!document.is_array()) return std::nullopt;
    std::vector<TrainedProfile> profiles;
    profiles.reserve(document.size());
    for (const auto& element : document) {
        auto profile = fromJson(element);
        if (!profile) return std::nullopt;
        profiles.push_back(std::move(*profile));
    }
    return profiles;
}

}  // namespace hushnow
