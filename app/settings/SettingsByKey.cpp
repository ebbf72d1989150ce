#include "app/settings/SettingsByKey.h"

#include "app/settings/Settings.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace hushnow {
namespace {

std::optional<double> parseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Only finite numbers: the preferences file (JSON) cannot hold the others.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> parseInteger(std::string_view text) {
    // As the preferences file reads them: 12 and 12.0 are both 12.
    const auto value = parseNumber(text);
    if (!value || std::trunc(*value) != *value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<bool> parseFlag(std::string_view text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

template <TabledEnum E>
std::string rawValues() {
    std::string list;
    for (E value : allCases<E>()) {
        if (!list.empty()) list += ", ";
        list += rawValue(value);
    }
    return list;
}

// One assignable setting: its key, what its text must be, and how to assign
// it (false when the text is not of its kind).
struct Entry {
    std::string_view key;
    std::string (*expected)();
    bool (*assign)(Settings&, std::string_view);
};

template <void (Settings::*Setter)(double)>
constexpr Entry number(std::string_view key) {
    return {key, [] { return std::string("a number"); },
            [](Settings& s, std::string_view text) {
                const auto value = parseNumber(text);
                if (value) (s.*Setter)(*value);
                return value.has_value();
            }};
}

template <void (Settings::*Setter)(int)>
constexpr Entry integer(std::string_view key) {
    return {key, [] { return std::string("a whole number"); },
            [](Settings& s, std::string_view text) {
                const auto value = parseInteger(text);
                if (value) (s.*Setter)(*value);
                return value.has_value();
            }};
}

template <void (Settings::*Setter)(bool)>
constexpr Entry flag(std::string_view key) {
    return {key, [] { return std::string("true, false, 1 or 0"); },
            [](Settings& s, std::string_view text) {
                const auto value = parseFlag(text);
                if (value) (s.*Setter)(*value);
                return value.has_value();
            }};
}

template <TabledEnum E, void (Settings::*Setter)(E)>
constexpr Entry choice(std::string_view key) {
    return {key, [] { return "one of " + rawValues<E>(); },
            [](Settings& s, std::string_view text) {
                const auto value = fromRaw<E>(text);
                if (value) (s.*Setter)(*value);
                return value.has_value();
            }};
}

template <void (Settings::*Setter)(const std::optional<QString>&)>
constexpr Entry optionalText(std::string_view key) {
    return {key, [] { return std::string("text"); },
            [](Settings& s, std::string_view text) {
                if (text.empty())
                    (s.*Setter)(std::nullopt);
                else
                    (s.*Setter)(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
                return true;
            }};
}

constexpr Entry overlayMessage{
    "overlay.message", [] { return std::string("text"); },
    [](Settings& s, std::string_view text) {
        s.setOverlayMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return true;
    }};

const std::array entries{
    choice<DetectorMode, &Settings::setMode>("detector.mode"),
    number<&Settings::setThresholdDb>("detector.thresholdDb"),
    number<&Settings::setAttackMs>("detector.attackMs"),
    number<&Settings::setReleaseMs>("detector.releaseMs"),
    number<&Settings::setRmsWindowMs>("detector.rmsWindowMs"),
    number<&Settings::setRatio>("detector.ratio"),
    number<&Settings::setKneeDb>("detector.kneeDb"),
    number<&Settings::setMakeupGainDb>("detector.makeupGainDb"),
    flag<&Settings::setAutoMakeup>("detector.autoMakeup"),
    number<&Settings::setHoldOnMs>("detector.holdOnMs"),
    number<&Settings::setHoldOffMs>("detector.holdOffMs"),
    choice<DetectionFilterMode, &Settings::setDetectionFilterMode>("sidechain.mode"),
    number<&Settings::setSidechainHighpassHz>("sidechain.highpassHz"),
    number<&Settings::setSidechainLowpassHz>("sidechain.lowpassHz"),
    integer<&Settings::setSidechainSlope>("sidechain.slopeDbPerOctave"),
    optionalText<&Settings::setInputDeviceUID>("input.deviceUID"),
    integer<&Settings::setInputChannel>("input.channel"),
    flag<&Settings::setProcessAudio>("audio.process"),
    optionalText<&Settings::setOutputDeviceUID>("audio.outputDevice"),
    choice<LevelWeighting, &Settings::setWeighting>("input.weighting"),
    flag<&Settings::setAuditionEnabled>("audition.enabled"),
    choice<ToneShape, &Settings::setAuditionShape>("audition.shape"),
    flag<&Settings::setShowWaveform>("display.waveform"),
    choice<LevelDisplayMode, &Settings::setLevelDisplay>("display.levelMode"),
    number<&Settings::setSplOffsetDb>("input.splOffsetDb"),
    flag<&Settings::setIsCalibrated>("input.isCalibrated"),
    overlayMessage,
    flag<&Settings::setShowLevelOnOverlay>("overlay.showLevel"),
    flag<&Settings::setShowLevelInMenuBar>("menubar.showLevel"),
    flag<&Settings::setShowThresholdInMenuBar>("menubar.showThreshold"),
    number<&Settings::setOverlayOpacity>("overlay.opacity"),
    flag<&Settings::setOverlayOnAllScreens>("overlay.allScreens"),
    flag<&Settings::setPlayChimeOnTrigger>("overlay.chime"),
    flag<&Settings::setOverlayReactsToLevel>("overlay.reactive"),
    flag<&Settings::setShowDismissHintOnOverlay>("overlay.dismissHint"),
    flag<&Settings::setShowSign>("app.triggerAction"),
    optionalText<&Settings::setActivePresetID>("app.activePreset"),
    flag<&Settings::setIsMonitoring>("app.isMonitoring"),
    flag<&Settings::setLaunchAtLogin>("app.launchAtLogin"),
};

const Entry* find(std::string_view key) {
    for (const Entry& entry : entries)
        if (entry.key == key) return &entry;
    return nullptr;
}

}  // namespace

std::optional<std::string> SettingsByKey::assign(Settings& settings, std::string_view key, std::string_view text) {
    const Entry* entry = find(key);
    if (!entry) return "unknown setting \"" + std::string(key) + "\"";
    if (!entry->assign(settings, text))
        return std::string(key) + " takes " + entry->expected() + ", not \"" + std::string(text) + "\"";
    return std::nullopt;
}

bool SettingsByKey::isKnown(std::string_view key) { return find(key) != nullptr; }

std::vector<std::string_view> SettingsByKey::keys() {
    std::vector<std::string_view> list;
    for (const Entry& entry : entries) list.push_back(entry.key);
    return list;
}

}  // namespace hushnow
