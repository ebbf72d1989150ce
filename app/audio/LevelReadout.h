#pragma once

#include <QString>

#include <optional>

namespace hushnow {

class Settings;
struct LevelSnapshot;

// A level as the user is shown it: a value, not a text. Built from a dBFS
// level and the settings (calibration, display mode, threshold); formatted
// only where it is shown, by text(); the tray reads the number.
struct LevelReadout {
    enum class Kind {
        silence,   // nothing measured: "--"
        dbfs,      // an uncalibrated level
        dbSpl,     // a calibrated level
        relative,  // the distance from the threshold, positive over it
    };
    enum class Form {
        withUnit,  // "54 dB SPL", "-40.0 dBFS", "+3.0 dB over"
        bare,      // "54", "-40.0", "+3 over"
        compact,   // "54 dB SPL", "-40.0 dBFS", "+3 over": a level keeps its unit
    };

    Kind kind = Kind::silence;
    double value = 0;        // dB SPL, dBFS or dB from the threshold
    bool uncertain = false;  // a calibration that may be off since the microphone or its volume changed

    // A level: dB SPL when calibrated, dBFS otherwise; silence at or below −119 dB.
    static LevelReadout level(double db, const Settings& settings);
    // A level taken with the calibration then in force (none: not calibrated),
    // for figures kept from another time.
    static LevelReadout level(double db, std::optional<double> splOffsetDb);
    // The calibration in force now: the offset to dB SPL, none when not calibrated.
    static std::optional<double> calibration(const Settings& settings);
    // The room's level as the chosen display shows it: level(), or the
    // distance from the threshold.
    static LevelReadout room(double db, const Settings& settings);

    // One meaning for every figure of the room: a level labelled dB SPL (or
    // dBFS) is the room's level, weighted as set but before the band filter
    // or the trained profiles; the detector's own level behind them is what
    // the threshold is compared with, so the threshold, the distance from it
    // and "over by" are in the detector's terms.
    static LevelReadout roomLevel(const LevelSnapshot& snapshot, const Settings& settings);
    static LevelReadout detectorLevel(const LevelSnapshot& snapshot, const Settings& settings);
    // The room as the chosen display shows it: roomLevel(), or the detector's
    // distance from the threshold.
    static LevelReadout room(const LevelSnapshot& snapshot, const Settings& settings);
    // A figure that has no meaning (nothing heard, nothing to compare).
    static LevelReadout none() { return {}; }

    // The number, none for silence.
    std::optional<double> number() const { return kind == Kind::silence ? std::nullopt : std::optional<double>(value); }
    QString text(Form form) const;
    // "over by +3.0 dB": how far the detector's level is above the threshold;
    // "over by --" when nothing is heard, which has no distance.
    static QString overByText(double envelopeDb, double thresholdDb);
    // The number as a tray icon shows it: whole, with a sign over the threshold.
    QString compactNumber() const;

    friend bool operator==(const LevelReadout&, const LevelReadout&) = default;
};

}  // namespace hushnow
