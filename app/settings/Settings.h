#pragma once

#include "app/settings/Preferences.h"
#include "dsp/DetectionFilterMode.h"
#include "dsp/DetectorMode.h"
#include "dsp/LevelDisplayMode.h"
#include "dsp/LevelWeighting.h"
#include "dsp/Preset.h"
#include "dsp/ToneShape.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <string_view>

namespace hushnow {

template <typename T>
struct ValueSetting;
template <typename T>
struct OptionalSetting;
struct TextSetting;

// Every user setting, each with its default, read once from the preferences
// file at creation and written back after every assignment. Each setting's
// key, kind, default and range are declared once, in SettingsTable.
//
// An assignment, always in this order: aboutToChange(); the value is stored;
// <name>Changed(value), so a subscriber that reads the store finds the new
// value; then the file is marked for rewriting, which happens a moment later
// (so a slider's drag is a few writes, not hundreds), when the store goes,
// and when the application quits. The store keeps whatever was assigned; it
// does not clamp or validate (the controls own the ranges).
//
// Assigned on the main thread only. Every number, integer, flag and
// enumeration is held in an atomic, so the audio thread reads the ones it
// needs (and automaticMakeupDb) without a lock and never sees half a value.
// Text settings are main-thread only.
class Settings : public QObject {
    Q_OBJECT

public:
    // The one instance of the program, over the user's settings file; made on
    // first use (thread-safe) and never destroyed.
    static Settings& shared();

    // A store over the given preferences file (tests, tools).
    explicit Settings(const QString& preferencesFile, QObject* parent = nullptr);
    // The same, read through the administrator's layers: recommended values
    // in place of the defaults, managed ones in place of the user's.
    Settings(const QString& preferencesFile, SettingsLayers layers, QObject* parent = nullptr);

    // The file's other keys (the application's launch flag, the main window's
    // frame) live in the same preferences; write them through this one object
    // so that no two copies of the file overwrite each other.
    Preferences& preferences() { return preferences_; }

    // A setting whose key the administrator manages: its value is theirs,
    // and assigning it changes nothing (presets and resets included). The
    // controls that assign it are shown locked (SchoolLock).
    bool isLocked(std::string_view key) const;
    // The managed file that sets it; empty when it is not locked.
    QString lockingFile(std::string_view key) const;

    // Detector
    DetectorMode mode() const { return mode_.load(std::memory_order_relaxed); }
    double thresholdDb() const { return thresholdDb_.load(std::memory_order_relaxed); }
    double attackMs() const { return attackMs_.load(std::memory_order_relaxed); }
    double releaseMs() const { return releaseMs_.load(std::memory_order_relaxed); }
    double rmsWindowMs() const { return rmsWindowMs_.load(std::memory_order_relaxed); }
    double ratio() const { return ratio_.load(std::memory_order_relaxed); }
    double kneeDb() const { return kneeDb_.load(std::memory_order_relaxed); }
    double makeupGainDb() const { return makeupGainDb_.load(std::memory_order_relaxed); }
    bool autoMakeup() const { return autoMakeup_.load(std::memory_order_relaxed); }
    double holdOnMs() const { return holdOnMs_.load(std::memory_order_relaxed); }
    double holdOffMs() const { return holdOffMs_.load(std::memory_order_relaxed); }

    // Side-chain filter
    DetectionFilterMode detectionFilterMode() const { return detectionFilterMode_.load(std::memory_order_relaxed); }
    double sidechainHighpassHz() const { return sidechainHighpassHz_.load(std::memory_order_relaxed); }
    double sidechainLowpassHz() const { return sidechainLowpassHz_.load(std::memory_order_relaxed); }
    int sidechainSlope() const { return sidechainSlope_.load(std::memory_order_relaxed); }

    // Input, output and audition
    std::optional<QString> inputDeviceUID() const { return inputDeviceUID_; }
    int inputChannel() const { return inputChannel_.load(std::memory_order_relaxed); }
    bool processAudio() const { return processAudio_.load(std::memory_order_relaxed); }
    std::optional<QString> outputDeviceUID() const { return outputDeviceUID_; }
    LevelWeighting weighting() const { return weighting_.load(std::memory_order_relaxed); }
    bool auditionEnabled() const { return auditionEnabled_.load(std::memory_order_relaxed); }
    ToneShape auditionShape() const { return auditionShape_.load(std::memory_order_relaxed); }

    // Display and calibration
    bool showWaveform() const { return showWaveform_.load(std::memory_order_relaxed); }
    LevelDisplayMode levelDisplay() const { return levelDisplay_.load(std::memory_order_relaxed); }
    double splOffsetDb() const { return splOffsetDb_.load(std::memory_order_relaxed); }
    bool isCalibrated() const { return isCalibrated_.load(std::memory_order_relaxed); }
    // The device a calibration was taken on and the server's input volume
    // for it then (1 for 100 %); absent when unknown.
    std::optional<QString> calibrationDeviceUID() const { return calibrationDeviceUID_; }
    std::optional<double> calibrationVolume() const { return calibrationVolume_; }
    // This run only, never stored: the calibration no longer fits the device
    // or its volume (CalibrationWatchdog), so dB SPL readouts are marked.
    bool calibrationUncertain() const { return calibrationUncertain_.load(std::memory_order_relaxed); }

    // Overlay sign and menu bar
    QString overlayMessage() const { return overlayMessage_; }
    bool showLevelOnOverlay() const { return showLevelOnOverlay_.load(std::memory_order_relaxed); }
    bool showLevelInMenuBar() const { return showLevelInMenuBar_.load(std::memory_order_relaxed); }
    bool showThresholdInMenuBar() const { return showThresholdInMenuBar_.load(std::memory_order_relaxed); }
    double overlayOpacity() const { return overlayOpacity_.load(std::memory_order_relaxed); }
    bool overlayOnAllScreens() const { return overlayOnAllScreens_.load(std::memory_order_relaxed); }
    // The screens chosen for the sign while it is not on every screen, one
    // "name|model" a line; see ScreenChoice.
    QString overlayScreens() const { return overlayScreens_; }
    bool overlayHighContrast() const { return overlayHighContrast_.load(std::memory_order_relaxed); }
    double appZoom() const { return appZoom_.load(std::memory_order_relaxed); }
    bool playChimeOnTrigger() const { return playChimeOnTrigger_.load(std::memory_order_relaxed); }
    bool overlayReactsToLevel() const { return overlayReactsToLevel_.load(std::memory_order_relaxed); }
    bool showDismissHintOnOverlay() const { return showDismissHintOnOverlay_.load(std::memory_order_relaxed); }
    bool showQuietOnOverlay() const { return showQuietOnOverlay_.load(std::memory_order_relaxed); }
    bool notifyWhenSignShows() const { return notifyWhenSignShows_.load(std::memory_order_relaxed); }
    int quietGoalMinutes() const { return quietGoalMinutes_.load(std::memory_order_relaxed); }  // 0: none
    // The week of periods HushNow listens in, one "Mon 08:15-09:00 Maths" a line; empty for none.
    QString timetable() const { return timetable_; }
    // What the titles of an imported calendar's events must contain to count as lessons.
    QString timetableFilter() const { return timetableFilter_; }

    // Application state
    bool showSign() const { return showSign_.load(std::memory_order_relaxed); }
    std::optional<QString> activePresetID() const { return activePresetID_; }
    bool isMonitoring() const { return isMonitoring_.load(std::memory_order_relaxed); }
    bool launchAtLogin() const { return launchAtLogin_.load(std::memory_order_relaxed); }
    bool hotKeyRegistered() const { return hotKeyRegistered_.load(std::memory_order_relaxed); }

    // Lesson history
    bool historyEnabled() const { return historyEnabled_.load(std::memory_order_relaxed); }
    int historyRetentionDays() const { return historyRetentionDays_.load(std::memory_order_relaxed); }  // 0: forever
    // What a school may forbid (each meant for managed.json): training
    // profiles, which records the room, and quitting HushNow.
    bool allowTraining() const { return allowTraining_.load(std::memory_order_relaxed); }
    bool allowQuit() const { return allowQuit_.load(std::memory_order_relaxed); }
    // Where the room figures for the monitoring's node exporter are written;
    // absent (the default) writes none. Only a managed value counts.
    std::optional<QString> textfileDirectory() const { return textfileDirectory_; }

    void setMode(DetectorMode value);
    void setThresholdDb(double value);
    void setAttackMs(double value);
    void setReleaseMs(double value);
    void setRmsWindowMs(double value);
    void setRatio(double value);
    void setKneeDb(double value);
    void setMakeupGainDb(double value);
    void setAutoMakeup(bool value);
    void setHoldOnMs(double value);
    void setHoldOffMs(double value);
    void setDetectionFilterMode(DetectionFilterMode value);
    void setSidechainHighpassHz(double value);
    void setSidechainLowpassHz(double value);
    void setSidechainSlope(int value);
    void setInputDeviceUID(const std::optional<QString>& value);  // absent removes the key
    void setInputChannel(int value);
    void setProcessAudio(bool value);
    void setOutputDeviceUID(const std::optional<QString>& value);  // absent removes the key
    void setWeighting(LevelWeighting value);
    void setAuditionEnabled(bool value);
    void setAuditionShape(ToneShape value);
    void setShowWaveform(bool value);
    void setLevelDisplay(LevelDisplayMode value);
    void setSplOffsetDb(double value);
    void setIsCalibrated(bool value);
    void setCalibrationDeviceUID(const std::optional<QString>& value);  // absent removes the key
    void setCalibrationVolume(const std::optional<double>& value);      // absent removes the key
    void setCalibrationUncertain(bool value);                           // this run only; never stored
    void setOverlayMessage(const QString& value);
    void setShowLevelOnOverlay(bool value);
    void setShowLevelInMenuBar(bool value);
    void setShowThresholdInMenuBar(bool value);
    void setOverlayOpacity(double value);
    void setOverlayOnAllScreens(bool value);
    void setOverlayScreens(const QString& value);
    void setOverlayHighContrast(bool value);
    void setAppZoom(double value);
    void setPlayChimeOnTrigger(bool value);
    void setOverlayReactsToLevel(bool value);
    void setShowDismissHintOnOverlay(bool value);
    void setShowQuietOnOverlay(bool value);
    void setNotifyWhenSignShows(bool value);
    void setQuietGoalMinutes(int value);
    void setTimetable(const QString& value);
    void setTimetableFilter(const QString& value);
    void setShowSign(bool value);
    void setActivePresetID(const std::optional<QString>& value);  // absent removes the key
    void setIsMonitoring(bool value);                             // the monitor's to write
    void setLaunchAtLogin(bool value);
    void setHotKeyRegistered(bool value);  // this run only; never stored
    void setHistoryEnabled(bool value);
    void setHistoryRetentionDays(int value);
    void setAllowTraining(bool value);
    void setAllowQuit(bool value);
    void setTextfileDirectory(const std::optional<QString>& value);  // absent removes the key

    // Assigns the preset's detector settings through the normal path, then
    // makes it the active preset. Make-up gain, the side-chain corners and
    // slope, weighting and everything else stay as they are.
    void apply(const Preset& preset);
    // The detector and side-chain defaults (the recommended values where the
    // administrator gives them); the active preset, showSign and weighting
    // stay as they are.
    void resetDetectorDefaults();

    // The settings still hold the active built-in preset's values (numbers to
    // within 0.01). False when there is no active preset or it is unknown.
    bool matchesActivePreset() const;
    // The active built-in preset's name, or "Custom".
    QString activePresetName() const;

    // The reduction the curve applies to a full-scale input, which automatic
    // make-up gives back. Safe on the audio thread.
    double automaticMakeupDb() const;

    // Relative display: distance from the threshold instead of a level.
    bool usesRelativeDisplay() const;

    // Writes what was assigned and not yet written, now.
    void flush();

signals:
    // Sent before any setting changes, for views that re-render on any change.
    void aboutToChange();

    void modeChanged(hushnow::DetectorMode value);
    void thresholdDbChanged(double value);
    void attackMsChanged(double value);
    void releaseMsChanged(double value);
    void rmsWindowMsChanged(double value);
    void ratioChanged(double value);
    void kneeDbChanged(double value);
    void makeupGainDbChanged(double value);
    void autoMakeupChanged(bool value);
    void holdOnMsChanged(double value);
    void holdOffMsChanged(double value);
    void detectionFilterModeChanged(hushnow::DetectionFilterMode value);
    void sidechainHighpassHzChanged(double value);
    void sidechainLowpassHzChanged(double value);
    void sidechainSlopeChanged(int value);
    void inputDeviceUIDChanged(const std::optional<QString>& value);
    void inputChannelChanged(int value);
    void processAudioChanged(bool value);
    void outputDeviceUIDChanged(const std::optional<QString>& value);
    void weightingChanged(hushnow::LevelWeighting value);
    void auditionEnabledChanged(bool value);
    void auditionShapeChanged(hushnow::ToneShape value);
    void showWaveformChanged(bool value);
    void levelDisplayChanged(hushnow::LevelDisplayMode value);
    void splOffsetDbChanged(double value);
    void isCalibratedChanged(bool value);
    void calibrationDeviceUIDChanged(const std::optional<QString>& value);
    void calibrationVolumeChanged(const std::optional<double>& value);
    void calibrationUncertainChanged(bool value);
    void overlayMessageChanged(const QString& value);
    void showLevelOnOverlayChanged(bool value);
    void showLevelInMenuBarChanged(bool value);
    void showThresholdInMenuBarChanged(bool value);
    void overlayOpacityChanged(double value);
    void overlayOnAllScreensChanged(bool value);
    void overlayScreensChanged(const QString& value);
    void overlayHighContrastChanged(bool value);
    void appZoomChanged(double value);
    void playChimeOnTriggerChanged(bool value);
    void overlayReactsToLevelChanged(bool value);
    void showDismissHintOnOverlayChanged(bool value);
    void showQuietOnOverlayChanged(bool value);
    void notifyWhenSignShowsChanged(bool value);
    void quietGoalMinutesChanged(int value);
    void timetableChanged(const QString& value);
    void timetableFilterChanged(const QString& value);
    void showSignChanged(bool value);
    void activePresetIDChanged(const std::optional<QString>& value);
    void isMonitoringChanged(bool value);
    void launchAtLoginChanged(bool value);
    void hotKeyRegisteredChanged(bool value);
    void historyEnabledChanged(bool value);
    void historyRetentionDaysChanged(int value);
    void allowTrainingChanged(bool value);
    void allowQuitChanged(bool value);
    void textfileDirectoryChanged(const std::optional<QString>& value);

private:
    template <typename T>
    void assign(std::atomic<T>& field, T value, const ValueSetting<T>& setting);
    template <typename T>
    void assign(std::optional<T>& field, const std::optional<T>& value, const OptionalSetting<T>& setting);
    void assign(QString& field, const QString& value, const TextSetting& setting);

    const Preset* activePreset() const;
    template <typename S>
    auto defaultOf(const S& setting) const;

    Preferences preferences_;  // first: every setting below is read from it

    std::atomic<DetectorMode> mode_;
    std::atomic<double> thresholdDb_;
    std::atomic<double> attackMs_;
    std::atomic<double> releaseMs_;
    std::atomic<double> rmsWindowMs_;
    std::atomic<double> ratio_;
    std::atomic<double> kneeDb_;
    std::atomic<double> makeupGainDb_;
    std::atomic<bool> autoMakeup_;
    std::atomic<double> holdOnMs_;
    std::atomic<double> holdOffMs_;
    std::atomic<DetectionFilterMode> detectionFilterMode_;
    std::atomic<double> sidechainHighpassHz_;
    std::atomic<double> sidechainLowpassHz_;
    std::atomic<int> sidechainSlope_;
    std::optional<QString> inputDeviceUID_;
    std::atomic<int> inputChannel_;
    std::atomic<bool> processAudio_;
    std::optional<QString> outputDeviceUID_;
    std::atomic<LevelWeighting> weighting_;
    std::atomic<bool> auditionEnabled_;
    std::atomic<ToneShape> auditionShape_;
    std::atomic<bool> showWaveform_;
    std::atomic<LevelDisplayMode> levelDisplay_;
    std::atomic<double> splOffsetDb_;
    std::atomic<bool> isCalibrated_;
    std::optional<QString> calibrationDeviceUID_;
    std::optional<double> calibrationVolume_;
    std::atomic<bool> calibrationUncertain_;
    QString overlayMessage_;
    std::atomic<bool> showLevelOnOverlay_;
    std::atomic<bool> showLevelInMenuBar_;
    std::atomic<bool> showThresholdInMenuBar_;
    std::atomic<double> overlayOpacity_;
    std::atomic<bool> overlayOnAllScreens_;
    QString overlayScreens_;
    std::atomic<bool> overlayHighContrast_;
    std::atomic<double> appZoom_;
    std::atomic<bool> playChimeOnTrigger_;
    std::atomic<bool> overlayReactsToLevel_;
    std::atomic<bool> showDismissHintOnOverlay_;
    std::atomic<bool> showQuietOnOverlay_;
    std::atomic<bool> notifyWhenSignShows_;
    std::atomic<int> quietGoalMinutes_;
    QString timetable_;
    QString timetableFilter_;
    std::atomic<bool> showSign_;
    std::optional<QString> activePresetID_;
    std::atomic<bool> isMonitoring_;
    std::atomic<bool> launchAtLogin_;
    std::atomic<bool> hotKeyRegistered_;
    std::atomic<bool> historyEnabled_;
    std::atomic<int> historyRetentionDays_;
    std::atomic<bool> allowTraining_;
    std::atomic<bool> allowQuit_;
    std::optional<QString> textfileDirectory_;
};

}  // namespace hushnow
