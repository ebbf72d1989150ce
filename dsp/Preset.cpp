/*
 * Holds the built-in preset table and the lookups over it, plus a hash that agrees with Preset's
 * defaulted equality. builtIn builds the table once as a function-local static, and groups,
 * inGroup and find each scan it in table order. find returns a pointer into that static table, so
 * the pointer stays valid for the rest of the program.
 */
#include "dsp/Preset.h"

#include <algorithm>
#include <cstdint>

namespace hushnow {

const std::vector<Preset>& Preset::builtIn() {
    using enum DetectorMode;
    using F = DetectionFilterMode;
    // Each row follows Preset's member order: id, name, group, detail, showSign, mode, threshold,
    // ratio, knee, attack, release, RMS window, hold on, hold off, filter, auto make-up.
    static const std::vector<Preset> table{
        {"chatter", "Chatter watch", "Classroom",
         "Ignores a dropped book, catches sustained talking. The everyday setting.", true, rms, -28, 4, 6, 50, 600, 300,
         800, 2500, F::voice, false},
        {"strict", "Strict silence", "Classroom",
         "Reacts quickly and at a lower level. For listening tests and critical playback.", true, rms, -38, 8, 2, 20,
         400, 150, 300, 1500, F::voice, false},
        {"labwork", "Lab work", "Classroom",
         "Tolerant. Expects conversation and only objects when the room is genuinely shouting.", true, rms, -18, 3, 10,
         120, 1200, 500, 2000, 4000, F::voice, false},
        {"slowcomp", "Slow compression", "Teaching",
         "Long attack and release, so the envelope visibly lags the signal. Good for showing what a time "
         "constant is.",
         false, rms, -30, 4, 6, 300, 2000, 500, 0, 0, F::off, true},
        {"fastcomp", "Fast compression", "Teaching",
         "Short attack and release. The envelope tracks every syllable, which is where pumping and distortion "
         "come from.",
         false, peak, -30, 10, 0, 1, 50, 50, 0, 0, F::off, true},
        {"crest", "Peak against RMS", "Teaching",
         "Identical ballistics on both detectors, so the only difference on screen is the crest factor.", false, peak,
         -24, 4, 0, 10, 300, 300, 0, 0, F::off, false},
        {"sidechain", "Sidechain demo", "Teaching",
         "Voice band only. Play music and watch the detector ignore it while someone talking sets it off.", false, rms,
         -32, 4, 6, 30, 400, 200, 0, 0, F::voice, false},
        {"controlroom", "Control room", "Studio",
         "Watches monitoring level rather than chatter. Full range, slow, no sign.", false, rms, -20, 2, 12, 200, 1500,
         600, 0, 0, F::off, false},
    };
    return table;
}

std::vector<std::string> Preset::groups() {
    std::vector<std::string> names;
    for (const auto& preset : builtIn())
        if (std::find(names.begin(), names.end(), preset.group) == names.end()) names.push_back(preset.group);
    return names;
}

std::vector<Preset> Preset::inGroup(std::string_view group) {
    std::vector<Preset> members;
    for (const auto& preset : builtIn())
        if (preset.group == group) members.push_back(preset);
    return members;
}

const Preset* Preset::find(std::string_view id) {
    for (const auto& preset : builtIn())
        if (preset.id == id) return &preset;
    return nullptr;
}

}  // namespace hushnow

namespace {

void combine(std::size_t& seed, std::size_t value) {
    // Each value is mixed into the running seed, so the order in which members are combined
    // changes the result.
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// -0 equals +0, so both must hash alike.
std::size_t hashDouble(double value) { return std::hash<double>{}(value == 0 ? 0.0 : value); }

}  // namespace

std::size_t std::hash<hushnow::Preset>::operator()(const hushnow::Preset& p) const noexcept {
    std::size_t seed = 0;
    // Every member that operator== compares is hashed, so presets that compare equal hash alike.
    for (const std::string* text : {&p.id, &p.name, &p.group, &p.detail})
        combine(seed, std::hash<std::string>{}(*text));
    // The bool converts to 0 or 1 before it is mixed in.
    combine(seed, p.showSign);
    combine(seed, static_cast<std::size_t>(p.mode));
    for (double v : {p.thresholdDb, p.ratio, p.kneeDb, p.attackMs, p.releaseMs, p.rmsWindowMs, p.holdOnMs, p.holdOffMs})
        combine(seed, hashDouble(v));
    combine(seed, static_cast<std::size_t>(p.filter));
    combine(seed, p.autoMakeup);
    return seed;
}
