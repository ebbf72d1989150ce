#pragma once

#include "app/settings/Settings.h"
#include "dsp/DetectionFilter.h"

#include <QString>

#include <optional>
#include <string_view>
#include <tuple>

namespace hushnow {

// How a setting is stored in the preferences file and typed by people.
enum class SettingKind {
    number,          // a double
    integer,         // a whole number
    flag,            // true or false
    choice,          // one of an enumeration's raw strings
    text,            // a string
    optionalText,    // a string, or no key at all
    optionalNumber,  // a double, or no key at all
};

// The range the controls that assign a setting keep it in. The store itself
// keeps whatever is assigned.
struct SettingBounds {
    double lower;
    double upper;

    // Raised to the lower end, then lowered to the upper one.
    constexpr double clamped(double value) const { return value < lower ? lower : value > upper ? upper : value; }
};

// A setting held by value: a number, whole number, flag or enumeration.
// `key` is empty for a setting that lives for one run and is never stored.
template <typename T>
struct ValueSetting {
    std::string_view key;
    T fallback;
    std::optional<SettingBounds> bounds;
    T (Settings::*get)() const;
    void (Settings::*set)(T);
    void (Settings::*changed)(T);
};

// A text setting that always has a value.
struct TextSetting {
    std::string_view key;
    std::string_view fallback;
    QString (Settings::*get)() const;
    void (Settings::*set)(const QString&);
    void (Settings::*changed)(const QString&);
};

// A setting that may be absent (absent removes its key from the file).
template <typename T>
struct OptionalSetting {
    std::string_view key;
    std::optional<T> (Settings::*get)() const;
    void (Settings::*set)(const std::optional<T>&);
    void (Settings::*changed)(const std::optional<T>&);
};

template <typename T>
constexpr SettingKind kindOf(const ValueSetting<T>&) {
    if constexpr (std::is_same_v<T, double>)
        return SettingKind::number;
    else if constexpr (std::is_same_v<T, int>)
        return SettingKind::integer;
    else if constexpr (std::is_same_v<T, bool>)
        return SettingKind::flag;
    else
        return SettingKind::choice;
}
constexpr SettingKind kindOf(const TextSetting&) { return SettingKind::text; }
constexpr SettingKind kindOf(const OptionalSetting<QString>&) { return SettingKind::optionalText; }
constexpr SettingKind kindOf(const OptionalSetting<double>&) { return SettingKind::optionalNumber; }

// Every setting, once: its preference key (what users' files hold: never
// rename one), its kind, its default and the range its controls keep it in,
// with the store's accessor, setter and change signal. The settings store
// reads and writes the file by it, SettingsByKey assigns by it, and views
// take their ranges and defaults from it.
namespace SettingsTable {

// Detector
inline constexpr ValueSetting<DetectorMode> mode{"detector.mode", DetectorMode::rms,  {},
                                                 &Settings::mode, &Settings::setMode, &Settings::modeChanged};
inline constexpr ValueSetting<double> thresholdDb{"detector.thresholdDb",    -28,
                                                  SettingBounds{-100, 0},    &Settings::thresholdDb,
                                                  &Settings::setThresholdDb, &Settings::thresholdDbChanged};
// The popover's threshold slider spans only the levels a room is set to in
// practice, so a drag there is finer; Home and the transfer curve span the
// whole range. A threshold set below it elsewhere stays where it was while
// the popover is merely open: the slider then rests at its end.
inline constexpr SettingBounds popoverThresholdDb{-60, 0};
inline constexpr ValueSetting<double> attackMs{"detector.attackMs",    50,
                                               SettingBounds{1, 500},  &Settings::attackMs,
                                               &Settings::setAttackMs, &Settings::attackMsChanged};
inline constexpr ValueSetting<double> releaseMs{"detector.releaseMs",    600,
                                                SettingBounds{50, 3000}, &Settings::releaseMs,
                                                &Settings::setReleaseMs, &Settings::releaseMsChanged};
inline constexpr ValueSetting<double> rmsWindowMs{"detector.rmsWindowMs",    300,
                                                  SettingBounds{50, 1000},   &Settings::rmsWindowMs,
                                                  &Settings::setRmsWindowMs, &Settings::rmsWindowMsChanged};
inline constexpr ValueSetting<double> ratio{
    "detector.ratio", 4, SettingBounds{1, 20}, &Settings::ratio, &Settings::setRatio, &Settings::ratioChanged};
inline constexpr ValueSetting<double> kneeDb{
    "detector.kneeDb", 6, SettingBounds{0, 24}, &Settings::kneeDb, &Settings::setKneeDb, &Settings::kneeDbChanged};
inline constexpr ValueSetting<double> makeupGainDb{"detector.makeupGainDb",    0,
                                                   SettingBounds{0, 30},       &Settings::makeupGainDb,
                                                   &Settings::setMakeupGainDb, &Settings::makeupGainDbChanged};
inline constexpr ValueSetting<bool> autoMakeup{
    "detector.autoMakeup", false, {}, &Settings::autoMakeup, &Settings::setAutoMakeup, &Settings::autoMakeupChanged};
inline constexpr ValueSetting<double> holdOnMs{"detector.holdOnMs",    800,
                                               SettingBounds{0, 5000}, &Settings::holdOnMs,
                                               &Settings::setHoldOnMs, &Settings::holdOnMsChanged};
inline constexpr ValueSetting<double> holdOffMs{"detector.holdOffMs",    2500,
                                                SettingBounds{0, 10000}, &Settings::holdOffMs,
                                                &Settings::setHoldOffMs, &Settings::holdOffMsChanged};

// Side-chain filter. The custom corners' ranges are the ones the detector's
// band filter keeps them in: the sheet's posts, the Home sliders and typed
// corners are held to them, and stored values outside are brought inside on
// reading, so what is shown is what is heard.
inline constexpr ValueSetting<DetectionFilterMode> detectionFilterMode{"sidechain.mode",
                                                                       DetectionFilterMode::off,
                                                                       {},
                                                                       &Settings::detectionFilterMode,
                                                                       &Settings::setDetectionFilterMode,
                                                                       &Settings::detectionFilterModeChanged};
inline constexpr ValueSetting<double> sidechainHighpassHz{
    "sidechain.highpassHz", 300,
    // the detector's own limits, so the two never disagree
    SettingBounds{DetectionFilter::lowestHighpassHz, DetectionFilter::highestHighpassHz},
    &Settings::sidechainHighpassHz, &Settings::setSidechainHighpassHz, &Settings::sidechainHighpassHzChanged};
inline constexpr ValueSetting<double> sidechainLowpassHz{
    "sidechain.lowpassHz",
    3500,
    SettingBounds{DetectionFilter::lowestLowpassHz, DetectionFilter::highestLowpassHz},
    &Settings::sidechainLowpassHz,
    &Settings::setSidechainLowpassHz,
    &Settings::sidechainLowpassHzChanged};
inline constexpr ValueSetting<int> sidechainSlope{
    "sidechain.slopeDbPerOctave",    12, {}, &Settings::sidechainSlope, &Settings::setSidechainSlope,
    &Settings::sidechainSlopeChanged};

// Input, output and audition
inline constexpr OptionalSetting<QString> inputDeviceUID{
    "input.deviceUID", &Settings::inputDeviceUID, &Settings::setInputDeviceUID, &Settings::inputDeviceUIDChanged};
inline constexpr ValueSetting<int> inputChannel{
    "input.channel", -1, {}, &Settings::inputChannel, &Settings::setInputChannel, &Settings::inputChannelChanged};
inline constexpr ValueSetting<bool> processAudio{
    "audio.process", false, {}, &Settings::processAudio, &Settings::setProcessAudio, &Settings::processAudioChanged};
inline constexpr OptionalSetting<QString> outputDeviceUID{
    "audio.outputDevice", &Settings::outputDeviceUID, &Settings::setOutputDeviceUID, &Settings::outputDeviceUIDChanged};
inline constexpr ValueSetting<LevelWeighting> weighting{
    "input.weighting",    LevelWeighting::aWeighted, {},
    &Settings::weighting, &Settings::setWeighting,   &Settings::weightingChanged};
inline constexpr ValueSetting<bool> auditionEnabled{"audition.enabled",
                                                    false,
                                                    {},
                                                    &Settings::auditionEnabled,
                                                    &Settings::setAuditionEnabled,
                                                    &Settings::auditionEnabledChanged};
inline constexpr ValueSetting<ToneShape> auditionShape{"audition.shape",
                                                       ToneShape::sine,
                                                       {},
                                                       &Settings::auditionShape,
                                                       &Settings::setAuditionShape,
                                                       &Settings::auditionShapeChanged};

// Display and calibration
inline constexpr ValueSetting<bool> showWaveform{
    "display.waveform", false, {}, &Settings::showWaveform, &Settings::setShowWaveform, &Settings::showWaveformChanged};
inline constexpr ValueSetting<LevelDisplayMode> levelDisplay{
    "display.levelMode",     LevelDisplayMode::automatic, {},
    &Settings::levelDisplay, &Settings::setLevelDisplay,  &Settings::levelDisplayChanged};
inline constexpr ValueSetting<double> splOffsetDb{
    "input.splOffsetDb", 0, {}, &Settings::splOffsetDb, &Settings::setSplOffsetDb, &Settings::splOffsetDbChanged};
inline constexpr ValueSetting<bool> isCalibrated{
    "input.isCalibrated",          false, {}, &Settings::isCalibrated, &Settings::setIsCalibrated,
    &Settings::isCalibratedChanged};
inline constexpr OptionalSetting<QString> calibrationDeviceUID{
    "input.calibrationDevice", &Settings::calibrationDeviceUID, &Settings::setCalibrationDeviceUID,
    &Settings::calibrationDeviceUIDChanged};
inline constexpr OptionalSetting<double> calibrationVolume{"input.calibrationVolume", &Settings::calibrationVolume,
                                                           &Settings::setCalibrationVolume,
                                                           &Settings::calibrationVolumeChanged};
inline constexpr ValueSetting<bool> calibrationUncertain{{},
                                                         false,
                                                         {},
                                                         &Settings::calibrationUncertain,
                                                         &Settings::setCalibrationUncertain,
                                                         &Settings::calibrationUncertainChanged};

// Overlay sign and tray
inline constexpr TextSetting overlayMessage{"overlay.message", "Hush Now...", &Settings::overlayMessage,
                                            &Settings::setOverlayMessage, &Settings::overlayMessageChanged};
inline constexpr ValueSetting<bool> showLevelOnOverlay{"overlay.showLevel",
                                                       true,
                                                       {},
                                                       &Settings::showLevelOnOverlay,
                                                       &Settings::setShowLevelOnOverlay,
                                                       &Settings::showLevelOnOverlayChanged};
inline constexpr ValueSetting<bool> showLevelInMenuBar{"menubar.showLevel",
                                                       true,
                                                       {},
                                                       &Settings::showLevelInMenuBar,
                                                       &Settings::setShowLevelInMenuBar,
                                                       &Settings::showLevelInMenuBarChanged};
inline constexpr ValueSetting<bool> showThresholdInMenuBar{"menubar.showThreshold",
                                                           true,
                                                           {},
                                                           &Settings::showThresholdInMenuBar,
                                                           &Settings::setShowThresholdInMenuBar,
                                                           &Settings::showThresholdInMenuBarChanged};
inline constexpr ValueSetting<double> overlayOpacity{"overlay.opacity",
                                                     0.82,
                                                     SettingBounds{0.2, 1.0},
                                                     &Settings::overlayOpacity,
                                                     &Settings::setOverlayOpacity,
                                                     &Settings::overlayOpacityChanged};
inline constexpr ValueSetting<bool> overlayOnAllScreens{"overlay.allScreens",
                                                        true,
                                                        {},
                                                        &Settings::overlayOnAllScreens,
                                                        &Settings::setOverlayOnAllScreens,
                                                        &Settings::overlayOnAllScreensChanged};
// Read with overlay.allScreens: while that is off, these screens (empty: the
// main screen, as files from before the choice expect).
inline constexpr TextSetting overlayScreens{"overlay.screens", "", &Settings::overlayScreens,
                                            &Settings::setOverlayScreens, &Settings::overlayScreensChanged};
inline constexpr ValueSetting<bool> overlayHighContrast{"overlay.highContrast",
                                                        false,
                                                        {},
                                                        &Settings::overlayHighContrast,
                                                        &Settings::setOverlayHighContrast,
                                                        &Settings::overlayHighContrastChanged};
inline constexpr ValueSetting<bool> playChimeOnTrigger{"overlay.chime",
                                                       false,
                                                       {},
                                                       &Settings::playChimeOnTrigger,
                                                       &Settings::setPlayChimeOnTrigger,
                                                       &Settings::playChimeOnTriggerChanged};
inline constexpr ValueSetting<bool> overlayReactsToLevel{"overlay.reactive",
                                                         true,
                                                         {},
                                                         &Settings::overlayReactsToLevel,
                                                         &Settings::setOverlayReactsToLevel,
                                                         &Settings::overlayReactsToLevelChanged};
inline constexpr ValueSetting<bool> showDismissHintOnOverlay{"overlay.dismissHint",
                                                             true,
                                                             {},
                                                             &Settings::showDismissHintOnOverlay,
                                                             &Settings::setShowDismissHintOnOverlay,
                                                             &Settings::showDismissHintOnOverlayChanged};
inline constexpr ValueSetting<bool> showQuietOnOverlay{
    "overlay.showQuietMinutes",          false, {}, &Settings::showQuietOnOverlay, &Settings::setShowQuietOnOverlay,
    &Settings::showQuietOnOverlayChanged};
inline constexpr ValueSetting<bool> notifyWhenSignShows{"overlay.notify",
                                                        false,
                                                        {},
                                                        &Settings::notifyWhenSignShows,
                                                        &Settings::setNotifyWhenSignShows,
                                                        &Settings::notifyWhenSignShowsChanged};

// Application state
inline constexpr ValueSetting<bool> showSign{
    "app.triggerAction", true, {}, &Settings::showSign, &Settings::setShowSign, &Settings::showSignChanged};
inline constexpr OptionalSetting<QString> activePresetID{
    "app.activePreset", &Settings::activePresetID, &Settings::setActivePresetID, &Settings::activePresetIDChanged};
inline constexpr ValueSetting<bool> isMonitoring{
    "app.isMonitoring", false, {}, &Settings::isMonitoring, &Settings::setIsMonitoring, &Settings::isMonitoringChanged};
inline constexpr ValueSetting<bool> launchAtLogin{"app.launchAtLogin",
                                                  false,
                                                  {},
                                                  &Settings::launchAtLogin,
                                                  &Settings::setLaunchAtLogin,
                                                  &Settings::launchAtLoginChanged};
// The main window's content zoom (Ctrl +, Ctrl -, Ctrl 0), a factor.
inline constexpr ValueSetting<double> appZoom{
    "app.zoom", 1.0, SettingBounds{0.5, 2.0}, &Settings::appZoom, &Settings::setAppZoom, &Settings::appZoomChanged};
inline constexpr ValueSetting<bool> hotKeyRegistered{
    {}, true, {}, &Settings::hotKeyRegistered, &Settings::setHotKeyRegistered, &Settings::hotKeyRegisteredChanged};

// Lesson history: whether lessons are kept at all, and for how many days
// (0 keeps them forever).
inline constexpr ValueSetting<bool> historyEnabled{"history.enabled",
                                                   true,
                                                   {},
                                                   &Settings::historyEnabled,
                                                   &Settings::setHistoryEnabled,
                                                   &Settings::historyEnabledChanged};
inline constexpr ValueSetting<int> historyRetentionDays{"history.retentionDays",
                                                        90,
                                                        SettingBounds{0, 3650},
                                                        &Settings::historyRetentionDays,
                                                        &Settings::setHistoryRetentionDays,
                                                        &Settings::historyRetentionDaysChanged};
// A lesson's goal of minutes under the threshold (0 sets none).
inline constexpr ValueSetting<int> quietGoalMinutes{"history.quietGoalMinutes",     0,
                                                    SettingBounds{0, 240},          &Settings::quietGoalMinutes,
                                                    &Settings::setQuietGoalMinutes, &Settings::quietGoalMinutesChanged};
// The week of periods HushNow listens in, and the title filter of the last import.
inline constexpr TextSetting timetable{"timetable.periods", "", &Settings::timetable, &Settings::setTimetable,
                                       &Settings::timetableChanged};
inline constexpr TextSetting timetableFilter{"timetable.titleFilter", "", &Settings::timetableFilter,
                                             &Settings::setTimetableFilter, &Settings::timetableFilterChanged};
// What a school may allow or forbid, and its monitoring
inline constexpr ValueSetting<bool> allowTraining{"app.allowTraining",
                                                  true,
                                                  {},
                                                  &Settings::allowTraining,
                                                  &Settings::setAllowTraining,
                                                  &Settings::allowTrainingChanged};
inline constexpr ValueSetting<bool> allowQuit{
    "app.allowQuit", true, {}, &Settings::allowQuit, &Settings::setAllowQuit, &Settings::allowQuitChanged};
inline constexpr OptionalSetting<QString> textfileDirectory{
    "monitoring.textfileDirectory", &Settings::textfileDirectory, &Settings::setTextfileDirectory,
    &Settings::textfileDirectoryChanged};

// Every setting in declaration order, for code that goes through them all.
inline constexpr std::tuple all{
    &mode,
    &thresholdDb,
    &attackMs,
    &releaseMs,
    &rmsWindowMs,
    &ratio,
    &kneeDb,
    &makeupGainDb,
    &autoMakeup,
    &holdOnMs,
    &holdOffMs,
    &detectionFilterMode,
    &sidechainHighpassHz,
    &sidechainLowpassHz,
    &sidechainSlope,
    &inputDeviceUID,
    &inputChannel,
    &processAudio,
    &outputDeviceUID,
    &weighting,
    &auditionEnabled,
    &auditionShape,
    &showWaveform,
    &levelDisplay,
    &splOffsetDb,
    &isCalibrated,
    &calibrationDeviceUID,
    &calibrationVolume,
    &calibrationUncertain,
    &overlayMessage,
    &showLevelOnOverlay,
    &showLevelInMenuBar,
    &showThresholdInMenuBar,
    &overlayOpacity,
    &overlayOnAllScreens,
    &overlayScreens,
    &overlayHighContrast,
    &playChimeOnTrigger,
    &overlayReactsToLevel,
    &showDismissHintOnOverlay,
    &showQuietOnOverlay,
    &notifyWhenSignShows,
    &showSign,
    &activePresetID,
    &isMonitoring,
    &launchAtLogin,
    &appZoom,
    &hotKeyRegistered,
    &historyEnabled,
    &historyRetentionDays,
    &quietGoalMinutes,
    &timetable,
    &timetableFilter,
    &allowTraining,
    &allowQuit,
    &textfileDirectory,
};

}  // namespace SettingsTable
}  // namespace hushnow
