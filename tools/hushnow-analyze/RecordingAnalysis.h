#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hushnow {

// What to analyse and with which settings.
struct RecordingAnalysisOptions {
    std::string recording;
    std::optional<std::string> presetId;                           // a built-in preset, applied first
    std::vector<std::pair<std::string, std::string>> assignments;  // preference key and text, in order
    std::optional<std::string> profilesFile;                       // a profiles.json to detect with
    bool summary = false;  // the lesson summary (as the history keeps it) instead of the ticks
};

// Runs a recording through the monitor's own detection path and publishing
// step as fast as the machine can: the file in 512-frame buffers and, after
// each buffer, one publishing tick for every k/30 s (k = 1, 2, ...) that the
// audio has reached, with a simulated clock at that tick's time. The settings
// start from the defaults in a folder of its own; the user's settings,
// profiles and sound devices are never touched.
//
// Writes a CSV header and one row per tick:
// time_s,envelope_db,raw_envelope_db,peak_db,peak_hold_db,gain_reduction_db,is_over,is_triggered
// with six decimals and flags as 0 or 1. With `summary`, the recording is
// judged as one lesson instead: the lesson list's CSV header and one row.
// Needs a QCoreApplication.
struct RecordingAnalysis {
    static constexpr int bufferFrames = 512;
    static constexpr int ticksPerSecond = 30;

    // Nothing when the whole recording was analysed; otherwise why not, in
    // one line. Settings, preset and profiles are all checked before the
    // first row is written.
    static std::optional<std::string> run(const RecordingAnalysisOptions& options, std::FILE* out);
};

}  // namespace hushnow
