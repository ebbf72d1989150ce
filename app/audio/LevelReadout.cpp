/*
 * Turns detector levels in dBFS into readouts: silence, dBFS, dB SPL with the calibration offset
 * added, or dB relative to the threshold. It also formats them in fixed forms that do not depend
 * on the locale. The overloads that take Settings follow the current calibration and display mode.
 * The overload with an optional offset never marks a figure uncertain.
 */
#include "app/audio/LevelReadout.h"

#include "app/audio/LevelSnapshot.h"
#include "app/settings/Settings.h"

#include <cmath>

namespace hushnow {
namespace {

constexpr double silenceDb = -119;

}  // namespace

LevelReadout LevelReadout::level(double db, const Settings& settings) {
    // Anything at or below -119 dB reads as silence and is shown as "--". For example, -119 gives
    // none(), while -118.9 still gives a dBFS figure.
    if (db <= silenceDb) return none();
    // For example, -40 dBFS with an offset of 94 reads as 54 dB SPL, carrying the settings'
    // uncertainty flag.
    if (settings.isCalibrated()) return {Kind::dbSpl, db + settings.splOffsetDb(), settings.calibrationUncertain()};
    return {Kind::dbfs, db, false};
}

LevelReadout LevelReadout::level(double db, std::optional<double> splOffsetDb) {
    if (db <= silenceDb) return none();
    if (splOffsetDb) return {Kind::dbSpl, db + *splOffsetDb, false};
    return {Kind::dbfs, db, false};
}

std::optional<double> LevelReadout::calibration(const Settings& settings) {
    if (!settings.isCalibrated()) return std::nullopt;
    return settings.splOffsetDb();
}

LevelReadout LevelReadout::room(double db, const Settings& settings) {
    if (!settings.usesRelativeDisplay()) return level(db, settings);
    if (db <= silenceDb) return none();
    // For example, a level of -24 with a threshold of -30 gives +6, shown as "+6.0 dB over" with
    // its unit.
    return {Kind::relative, db - settings.thresholdDb(), false};
}

LevelReadout LevelReadout::roomLevel(const LevelSnapshot& snapshot, const Settings& settings) {
    return level(snapshot.rawEnvelopeDb, settings);
}

LevelReadout LevelReadout::detectorLevel(const LevelSnapshot& snapshot, const Settings& settings) {
    return level(snapshot.envelopeDb, settings);
}

LevelReadout LevelReadout::room(const LevelSnapshot& snapshot, const Settings& settings) {
    // In relative display the figure is the detector envelope measured against the threshold.
    // Otherwise the raw envelope is shown as a plain level.
    if (settings.usesRelativeDisplay()) return room(snapshot.envelopeDb, settings);
    return roomLevel(snapshot, settings);
}

// QString::asprintf formats numbers the same in every locale.
QString LevelReadout::text(Form form) const {
    const bool unit = form != Form::bare;
    switch (kind) {
        case Kind::silence:
            break;
        case Kind::dbSpl:
            // A question mark after the number: the figure may be off.
            if (uncertain) return QString::asprintf(unit ? "%.0f? dB SPL" : "%.0f?", value);
            return QString::asprintf(unit ? "%.0f dB SPL" : "%.0f", value);
        case Kind::dbfs:
            return QString::asprintf(unit ? "%.1f dBFS" : "%.1f", value);
        case Kind::relative:
            // In the short forms, -3.4 becomes "-3 under", with the minus sign coming from the
            // number itself. The unit form uses %+.1f, so 6 becomes "+6.0 dB over".
            if (form != Form::withUnit) return QString::asprintf(value >= 0 ? "+%.0f over" : "%.0f under", value);
            return QString::asprintf(value >= 0 ? "%+.1f dB over" : "%.1f dB under", value);
    }
    return QStringLiteral("--");
}

QString LevelReadout::overByText(double envelopeDb, double thresholdDb) {
    if (envelopeDb <= silenceDb) return QStringLiteral("over by --");
    return QString::asprintf("over by %+.1f dB", envelopeDb - thresholdDb);
}

QString LevelReadout::compactNumber() const {
    switch (kind) {
        case Kind::silence:
            break;
        case Kind::dbSpl:
            return QString::asprintf(uncertain ? "%.0f?" : "%.0f", value);
        case Kind::dbfs:
            // Unlike text(), a dBFS figure here is rounded to the nearest whole number instead of
            // showing one decimal.
            return QString::number(std::lround(value));
        case Kind::relative:
            return QString::asprintf(value >= 0 ? "+%.0f" : "%.0f", value);
    }
    return QStringLiteral("--");
}

}  // namespace hushnow
