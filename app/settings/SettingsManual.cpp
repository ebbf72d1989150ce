/*
 * Builds the hushnow-settings(5) manual page as one man(7) string, and tells what a key means.
 * page() writes fixed sections, then walks SettingsCatalog::all() in its order. For each entry it
 * takes the kind, choices, default and range from the catalog entry and the one-sentence meaning
 * from the local table through meaningOf(). Every piece of text that comes from outside the page's
 * own markup goes through escaped() first, so it cannot start a request or an escape.
 */
#include "app/settings/SettingsManual.h"

#include "app/settings/SettingsCatalog.h"

#include <QLocale>
#include <QString>

#include <utility>

namespace hushnow::SettingsManual {
namespace {

// Looked up by exact key. The page follows the catalog's order, not this one. A catalog key
// missing here still gets its own entry on the page, with an empty meaning line. If a key were
// listed twice, meaningOf() would return the first entry.
constexpr std::pair<std::string_view, std::string_view> meanings[] = {
    {"detector.mode", "Whether the detector follows the peaks of the sound or its energy (RMS)."},
    {"detector.thresholdDb", "Level in dBFS above which the room counts as too loud."},
    {"detector.attackMs", "How fast the detector follows a rise of the level, in milliseconds."},
    {"detector.releaseMs", "How fast the detector falls back after the level drops, in milliseconds."},
    {"detector.rmsWindowMs", "Averaging window of the RMS detector, in milliseconds."},
    {"detector.ratio", "Ratio of the compressor curve drawn and applied over the threshold."},
    {"detector.kneeDb", "Width of the soft knee around the threshold, in dB."},
    {"detector.makeupGainDb", "Make-up gain added to the compressed output, in dB."},
    {"detector.autoMakeup", "Whether the make-up gain is worked out from threshold, ratio and knee."},
    {"detector.holdOnMs", "How long the room must stay over the threshold before the sign appears, in milliseconds."},
    {"detector.holdOffMs", "How long the room must stay under the threshold before the sign goes, in milliseconds."},
    {"sidechain.mode", "What the detector listens through: everything, the voice band, or the trained profiles."},
    {"sidechain.highpassHz", "Lower corner of the side-chain band, in Hz."},
    {"sidechain.lowpassHz", "Upper corner of the side-chain band, in Hz."},
    {"sidechain.slopeDbPerOctave", "Steepness of the side-chain band's skirts, in dB per octave."},
    {"input.deviceUID", "The microphone listened to; absent for the system's default input."},
    {"input.channel", "The input channel listened to; -1 for all channels averaged."},
    {"audio.process", "Whether the compressed microphone sound is played on an output device."},
    {"audio.outputDevice", "The output device for the compressed sound; absent for the default output."},
    {"input.weighting", "Whether levels are A-weighted, as a sound level meter reads in dBA."},
    {"audition.enabled", "Whether the Train view plays what the detector hears."},
    {"audition.shape", "The test tone's shape."},
    {"display.waveform", "Whether the scope draws the waveform under the levels."},
    {"display.levelMode",
     "Whether levels are shown as distance from the threshold, absolute, or chosen by the calibration."},
    {"input.splOffsetDb", "Calibration: dB added to a level in dBFS to give dB SPL in the room."},
    {"input.isCalibrated", "Whether the calibration applies, so levels read in dB SPL."},
    {"input.calibrationDevice", "The microphone the calibration was taken with."},
    {"input.calibrationVolume", "The input volume when calibrating (1 for 100 %)."},
    {"overlay.message", "The sign's text."},
    {"overlay.showLevel", "Whether the sign shows the room's level."},
    {"menubar.showLevel", "Whether the tray icon shows the room's level."},
    {"menubar.showThreshold", "Whether the tray icon shows the threshold."},
    {"overlay.opacity", "How much the sign darkens the screens, from 0.2 to 1."},
    {"overlay.allScreens", "Whether the sign covers every screen or only the main one."},
    {"overlay.chime", "Whether a chime sounds when the sign appears."},
    {"overlay.reactive", "Whether the sign grows with the level."},
    {"overlay.dismissHint", "Whether the sign says how to dismiss it."},
    {"overlay.showQuietMinutes",
     "Whether the sign also says how many minutes of the lesson have been quiet, and the progress towards the "
     "quiet goal."},
    {"overlay.notify",
     "Whether a desktop notification says so when the sign goes up, once each time, so a screen reader speaks it."},
    {"app.triggerAction", "Whether the sign is shown at all when the room is too loud."},
    {"app.activePreset", "The detector preset last chosen."},
    {"app.isMonitoring", "Whether HushNow was listening when it last ran; it listens again at start."},
    {"app.launchAtLogin", "Whether HushNow starts at login."},
    {"overlay.screens", "The screens the sign is shown on when it does not cover every screen, by name and model."},
    {"overlay.highContrast", "Whether the sign is drawn pure white on black, without translucency."},
    {"app.zoom", "How large the main window's text is drawn, from 0.5 to 2 (1 for the desktop's own size)."},
    {"history.enabled", "Whether a lesson history is kept; off writes nothing."},
    {"history.retentionDays", "How many days of lessons the history keeps; 0 keeps them forever."},
    {"timetable.periods",
     "The week of periods HushNow listens in, one a line, such as Mon 08:15-09:00 Maths: it starts listening "
     "when a period starts and stops when it ends, and names the lesson after it. Empty for none."},
    {"timetable.titleFilter",
     "What an imported calendar event's title must contain (in any case) to become a period; empty takes every "
     "event."},
    {"history.quietGoalMinutes",
     "A goal of minutes under the threshold for each lesson, whose progress the popover and the sign show; 0 sets "
     "none."},
    {"app.allowTraining", "Whether profiles may be trained, which records the room for a few seconds."},
    {"app.allowQuit", "Whether HushNow may be quit from its menus and window."},
    {"monitoring.textfileDirectory",
     "Folder of the node exporter's text-file collector, where HushNow keeps the room's figures up to date; "
     "absent writes none. Only a managed value counts."},
};

// man(7) text: a leading dot or quote would start a request, a backslash an escape.
std::string escaped(std::string_view text) {
    // Each character is copied as is unless it needs a man(7) escape; the output grows only by
    // those escapes.
    std::string out;
    for (char c : text) {
        // A backslash becomes \e, which prints a literal backslash. A hyphen becomes \-, so
        // "--calibrate" is written "\-\-calibrate" and renders as real minus signs.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Only the very start of the result is checked, because that is where a request could begin
    // when the text opens a line. The zero-width \& placed in front makes ".hidden" print as text
    // rather than run a request.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

// QString::number ignores the system locale, so the decimal point is always a dot. 'g' with
// FloatingPointShortest gives the shortest form that reads back to the same double: 0.2 stays
// "0.2" and 3650 stays "3650", with no trailing zeros or exponent for such values.
std::string number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString(); }

}  // namespace

// A linear search; the table is small. An unknown key gives an empty view, never a null pointer.
// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view meaningOf(std::string_view key) {
    for (const auto& [k, meaning] : meanings)
        if (k == key) return meaning;
    return {};
}

// The sections are appended in man page order: header, NAME, SYNOPSIS, DESCRIPTION, KEYS,
// EXAMPLES, SEE ALSO.
std::string page(std::string_view version) {
    std::string p;
    // The .TH fields are the title, section 5, an empty date, the source and the manual's name.
    // The version is escaped, so a version containing a hyphen prints it as \-.
    p += ".TH HUSHNOW\\-SETTINGS 5 \"\" \"HushNow " + escaped(version) + "\" \"File Formats\"\n";
    p += ".SH NAME\nhushnow\\-settings \\- HushNow's settings files\n";
    p += ".SH SYNOPSIS\n"
         ".I $XDG_CONFIG_HOME/HushNow/settings.json\n.br\n"
         ".I $XDG_CONFIG_DIRS/HushNow/recommended.json\n.br\n"
         ".I $XDG_CONFIG_DIRS/HushNow/managed.json\n";
    p += ".SH DESCRIPTION\n"
         "Each file is one JSON object whose members are the keys below.\n"
         "The user's own settings are in\n.IR settings.json ,\n"
         "which HushNow writes whenever a setting changes.\n"
         "An administrator sets values for every account of the machine in the configuration folders "
         "named by\n.B XDG_CONFIG_DIRS\n(default\n.IR /etc/xdg ):\n"
         ".TP\n.I HushNow/recommended.json\n"
         "Values that stand in for the defaults; each user may still change them.\n"
         ".TP\n.I HushNow/managed.json\n"
         "Values that win over the user's and cannot be changed in the program: their controls are shown "
         "disabled with \"Set by your school\".\n"
         "The user's own file is never rewritten with them.\n"
         ".PP\n"
         "Where several folders hold the same file, the first folder's value wins, key by key.\n"
         "A file that is not a JSON object, a key that is not listed here and a value of the wrong kind "
         "or outside its range are ignored, each with one line in HushNow's log\n"
         ".RI ( $XDG_STATE_HOME/HushNow/HushNow.log ).\n"
         "A number may be written with or without a fraction; a whole number must have a whole value; "
         "true or false may also be written 1 or 0.\n"
         ".PP\n"
         "A setting that may be absent is locked absent by\n.B null\nin\n.IR managed.json :\n"
         "for example,\n.B input.deviceUID\nset to null keeps every account on the system's default microphone.\n"
         "A calibration for every account is written by\n.B hushnow \\-\\-calibrate\\-machine\n(see\n.BR hushnow "
         "(1)).\n";
    // Each key becomes a .TP tagged paragraph with the key in bold. The .br requests then put the
    // meaning, the kind, the default and the range on separate lines under it.
    p += ".SH KEYS\n";
    for (const SettingDescription& s : SettingsCatalog::all()) {
        p += ".TP\n.B " + escaped(s.key) + "\n";
        p += escaped(meaningOf(s.key)) + "\n.br\n";
        p += "Kind: " + escaped(SettingsCatalog::kindName(s.kind));
        if (!s.choices.empty()) {
            p += ", one of:";
            // The first choice is preceded by a space and each later one by ", ". With choices a
            // and b the line reads "…, one of: a, b." before the closing full stop.
            for (std::size_t i = 0; i < s.choices.size(); ++i) p += (i ? ", " : " ") + escaped(s.choices[i]);
        }
        p += ".\n.br\n";
        // A catalog entry with an empty fallback is printed as "absent"; every other fallback is
        // printed escaped.
        p += "Default: " + (s.fallback.empty() ? std::string("absent") : escaped(s.fallback)) + ".\n";
        // The range line is written only for entries that carry bounds. Bounds of −100 and 0 are
        // printed "Range: \-100 to 0.", because escaped() also turns the minus sign from number()
        // into \-.
        if (s.bounds) {
            p += ".br\nRange: " + escaped(number(s.bounds->lower)) + " to " + escaped(number(s.bounds->upper)) + ".\n";
        }
    }
    // .nf with .RS prints the JSON unfilled and indented, keeping it on one line. The minus inside
    // it is written \- by hand, since this literal does not pass through escaped().
    p += ".SH EXAMPLES\n"
         "A managed threshold and sign for every classroom machine, in\n.IR /etc/xdg/HushNow/managed.json :\n"
         ".PP\n.nf\n.RS\n"
         "{ \"detector.thresholdDb\": \\-30, \"overlay.message\": \"Quiet, please\" }\n"
         ".RE\n.fi\n";
    p += ".SH SEE ALSO\n.BR hushnow (1)\n";
    return p;
}

}  // namespace hushnow::SettingsManual
