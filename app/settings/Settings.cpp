/*
 * Implements the settings store. The constructor reads each field from Preferences through
 * overloaded read helpers, chosen at compile time by the kind of table entry: value, optional or
 * text. Every setter goes through one of three assign overloads. Each one checks the
 * administrator's lock, emits aboutToChange, stores the value, emits the setting's own signal
 * through a member pointer held by its SettingsTable entry, and writes the value back. Presets are
 * applied, compared and named against the current detector values, and resets read the recommended
 * layer. The shared instance is created once, never destroyed, and flushed from a Qt post routine.
 */
#include "app/settings/Settings.h"

#include "app/settings/SettingsTable.h"

#include "app/platform/AppPaths.h"
#include "dsp/CompressorCurve.h"

#include <QCoreApplication>

#include <cmath>
#include <string_view>

namespace hushnow {
namespace {

// The build fails on a platform where std::atomic of double, or of either enumeration, would need
// a lock. That matters because the audio thread loads these values with no lock at all.
static_assert(std::atomic<double>::is_always_lock_free, "the audio thread reads settings without a lock");
static_assert(std::atomic<DetectorMode>::is_always_lock_free);
static_assert(std::atomic<DetectionFilterMode>::is_always_lock_free);

constexpr double presetTolerance = 0.01;
constexpr double silenceDb = -119;

// Each kind read as the table says, from the preferences or from one of the
// administrator's layers; a value of the wrong kind gives the default.
template <typename Source, typename T>
T read(const Source& preferences, const ValueSetting<T>& setting) {
    // A setting with no key is never read from the file, so it always starts at its fallback.
    // write() also skips an empty key, so such a setting lives for one run only.
    if (setting.key.empty()) return setting.fallback;
    // if constexpr picks the Preferences getter for T. Any T other than double, int or bool takes
    // the enumeration branch, so such a type must support fromRaw and rawValue to compile.
    if constexpr (std::is_same_v<T, double>)
        return preferences.number(setting.key).value_or(setting.fallback);
    else if constexpr (std::is_same_v<T, int>)
        return preferences.integer(setting.key).value_or(setting.fallback);
    else if constexpr (std::is_same_v<T, bool>)
        return preferences.flag(setting.key).value_or(setting.fallback);
    else {
        // An enumeration matches one of its raw strings exactly, or takes the default.
        const std::optional<std::string> text = preferences.text(setting.key);
        if (!text) return setting.fallback;
        // A string that matches none of the enumeration's raw values falls back to the default
        // rather than failing.
        return fromRaw<T>(*text).value_or(setting.fallback);
    }
}

// A number kept inside its declared range: one stored outside it (by hand, or
// by a version that allowed more) is brought inside once, here.
template <typename Source>
double readWithin(const Source& preferences, const ValueSetting<double>& setting) {
    // Example with bounds of 20 to 500: a stored 800 reads as 500, and a stored NaN or infinity
    // reads as the fallback. The clamped value is not written back here, so the file keeps 800
    // until the setting is next assigned.
    const double value = read(preferences, setting);
    if (!std::isfinite(value)) return setting.fallback;
    return setting.bounds ? setting.bounds->clamped(value) : value;
}

template <typename Source>
std::optional<QString> read(const Source& preferences, const OptionalSetting<QString>& setting) {
    // An optional text has no fallback. It is absent exactly when the text getter gives no value.
    const std::optional<std::string> text = preferences.text(setting.key);
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

template <typename Source>
std::optional<double> read(const Source& preferences, const OptionalSetting<double>& setting) {
    return preferences.number(setting.key);
}

template <typename Source>
QString read(const Source& preferences, const TextSetting& setting) {
    // A text setting always yields a string; the table's fallback takes its place when the key
    // gives no text.
    const std::optional<std::string> text = preferences.text(setting.key);
    return QString::fromStdString(text ? *text : std::string(setting.fallback));
}

template <typename T>
void write(Preferences& preferences, std::string_view key, T value) {
    if (key.empty()) return;  // kept for this run only
    // The setter is chosen by T in the same way read() chooses the getter, so each value is
    // written in the kind it will be read back as. An enumeration is stored as its raw string.
    if constexpr (std::is_same_v<T, double>)
        preferences.setNumber(key, value);
    else if constexpr (std::is_same_v<T, int>)
        preferences.setInteger(key, value);
    else if constexpr (std::is_same_v<T, bool>)
        preferences.setFlag(key, value);
    else
        preferences.setText(key, rawValue(value));
}

// For an optional setting, absence is stored as a missing key, so the next read() gives no value
// rather than an empty string.
void write(Preferences& preferences, std::string_view key, const std::optional<QString>& value) {
    if (value)
        preferences.setText(key, value->toStdString());
    else
        preferences.remove(key);
}

void write(Preferences& preferences, std::string_view key, const std::optional<double>& value) {
    // Same as the text case: an absent number removes the key instead of storing 0.
    if (value)
        preferences.setNumber(key, *value);
    else
        preferences.remove(key);
}

}  // namespace

Settings& Settings::shared() {
    // Never destroyed: the audio thread may still read it while the program exits.
    static Settings* const instance = [] {
        // The lambda runs inside a function-local static initialiser, so construction and the
        // registration of the post routine happen exactly once, even if the first calls come from
        // several threads.
        auto* settings = new Settings(AppPaths::settingsFile(), SettingsLayers::system());
        // Last of all, when the application object goes: whatever the
        // application wrote while quitting is then on disk too.
        qAddPostRoutine([] { shared().flush(); });
        return settings;
    }();
    return *instance;
}

void Settings::flush() { preferences_.flush(); }

Settings::Settings(const QString& preferencesFile, QObject* parent)
    : Settings(preferencesFile, SettingsLayers{}, parent) {}

// Members are initialised in declaration order, and preferences_ is declared first, so every read
// below sees the opened file and its layers. Only the two side-chain corner frequencies go through
// readWithin; every other number is taken as stored.
Settings::Settings(const QString& preferencesFile, SettingsLayers layers, QObject* parent)
    : QObject(parent),
      preferences_(preferencesFile, std::move(layers)),
      mode_(read(preferences_, SettingsTable::mode)),
      thresholdDb_(read(preferences_, SettingsTable::thresholdDb)),
      attackMs_(read(preferences_, SettingsTable::attackMs)),
      releaseMs_(read(preferences_, SettingsTable::releaseMs)),
      rmsWindowMs_(read(preferences_, SettingsTable::rmsWindowMs)),
      ratio_(read(preferences_, SettingsTable::ratio)),
      kneeDb_(read(preferences_, SettingsTable::kneeDb)),
      makeupGainDb_(read(preferences_, SettingsTable::makeupGainDb)),
      autoMakeup_(read(preferences_, SettingsTable::autoMakeup)),
      holdOnMs_(read(preferences_, SettingsTable::holdOnMs)),
      holdOffMs_(read(preferences_, SettingsTable::holdOffMs)),
      detectionFilterMode_(read(preferences_, SettingsTable::detectionFilterMode)),
      sidechainHighpassHz_(readWithin(preferences_, SettingsTable::sidechainHighpassHz)),
      sidechainLowpassHz_(readWithin(preferences_, SettingsTable::sidechainLowpassHz)),
      sidechainSlope_(read(preferences_, SettingsTable::sidechainSlope)),
      inputDeviceUID_(read(preferences_, SettingsTable::inputDeviceUID)),
      inputChannel_(read(preferences_, SettingsTable::inputChannel)),
      processAudio_(read(preferences_, SettingsTable::processAudio)),
      outputDeviceUID_(read(preferences_, SettingsTable::outputDeviceUID)),
      weighting_(read(preferences_, SettingsTable::weighting)),
      auditionEnabled_(read(preferences_, SettingsTable::auditionEnabled)),
      auditionShape_(read(preferences_, SettingsTable::auditionShape)),
      showWaveform_(read(preferences_, SettingsTable::showWaveform)),
      levelDisplay_(read(preferences_, SettingsTable::levelDisplay)),
      splOffsetDb_(read(preferences_, SettingsTable::splOffsetDb)),
      isCalibrated_(read(preferences_, SettingsTable::isCalibrated)),
      calibrationDeviceUID_(read(preferences_, SettingsTable::calibrationDeviceUID)),
      calibrationVolume_(read(preferences_, SettingsTable::calibrationVolume)),
      calibrationUncertain_(read(preferences_, SettingsTable::calibrationUncertain)),
      overlayMessage_(read(preferences_, SettingsTable::overlayMessage)),
      showLevelOnOverlay_(read(preferences_, SettingsTable::showLevelOnOverlay)),
      showLevelInMenuBar_(read(preferences_, SettingsTable::showLevelInMenuBar)),
      showThresholdInMenuBar_(read(preferences_, SettingsTable::showThresholdInMenuBar)),
      overlayOpacity_(read(preferences_, SettingsTable::overlayOpacity)),
      overlayOnAllScreens_(read(preferences_, SettingsTable::overlayOnAllScreens)),
      overlayScreens_(read(preferences_, SettingsTable::overlayScreens)),
      overlayHighContrast_(read(preferences_, SettingsTable::overlayHighContrast)),
      appZoom_(read(preferences_, SettingsTable::appZoom)),
      playChimeOnTrigger_(read(preferences_, SettingsTable::playChimeOnTrigger)),
      overlayReactsToLevel_(read(preferences_, SettingsTable::overlayReactsToLevel)),
      showDismissHintOnOverlay_(read(preferences_, SettingsTable::showDismissHintOnOverlay)),
      showQuietOnOverlay_(read(preferences_, SettingsTable::showQuietOnOverlay)),
      notifyWhenSignShows_(read(preferences_, SettingsTable::notifyWhenSignShows)),
      quietGoalMinutes_(read(preferences_, SettingsTable::quietGoalMinutes)),
      timetable_(read(preferences_, SettingsTable::timetable)),
      timetableFilter_(read(preferences_, SettingsTable::timetableFilter)),
      showSign_(read(preferences_, SettingsTable::showSign)),
      activePresetID_(read(preferences_, SettingsTable::activePresetID)),
      isMonitoring_(read(preferences_, SettingsTable::isMonitoring)),
      launchAtLogin_(read(preferences_, SettingsTable::launchAtLogin)),
      hotKeyRegistered_(read(preferences_, SettingsTable::hotKeyRegistered)),
      historyEnabled_(read(preferences_, SettingsTable::historyEnabled)),
      historyRetentionDays_(read(preferences_, SettingsTable::historyRetentionDays)),
      allowTraining_(read(preferences_, SettingsTable::allowTraining)),
      allowQuit_(read(preferences_, SettingsTable::allowQuit)),
      textfileDirectory_(read(preferences_, SettingsTable::textfileDirectory)) {}

// An empty key is never locked, so settings that are kept for one run can always be assigned.
bool Settings::isLocked(std::string_view key) const { return !key.empty() && preferences_.isManaged(key); }

// The managed layer reports which of its files supplies the key.
QString Settings::lockingFile(std::string_view key) const { return preferences_.managed().fileOf(key); }

template <typename T>
void Settings::assign(std::atomic<T>& field, T value, const ValueSetting<T>& setting) {
    // A locked setting returns before aboutToChange, so no signal is sent and nothing is stored or
    // written.
    if (isLocked(setting.key)) return;
    emit aboutToChange();
    // Relaxed ordering guarantees a whole value but no order relative to other settings. A reader
    // on another thread may therefore see one setting new and another still old while apply()
    // runs.
    field.store(value, std::memory_order_relaxed);
    // setting.changed is a pointer to one of this class's signals, held by the table entry, which
    // lets one template serve every setting. The signal fires after the store, so a slot that
    // calls the getter sees the new value.
    emit(this->*setting.changed)(value);
    write(preferences_, setting.key, value);
}

template <typename T>
void Settings::assign(std::optional<T>& field, const std::optional<T>& value, const OptionalSetting<T>& setting) {
    if (isLocked(setting.key)) return;
    const std::optional<T> copy = value;  // the argument may be a reference into this very field
    emit aboutToChange();
    field = copy;
    emit(this->*setting.changed)(copy);
    write(preferences_, setting.key, copy);
}

void Settings::assign(QString& field, const QString& value, const TextSetting& setting) {
    // Same order as the other overloads: lock check, aboutToChange, store, the setting's own
    // signal, then the write.
    if (isLocked(setting.key)) return;
    const QString copy = value;  // the argument may be a reference into this very field
    emit aboutToChange();
    field = copy;
    emit(this->*setting.changed)(copy);
    preferences_.setText(setting.key, copy.toStdString());
}

// Each setter only pairs its field with its table entry; the entry's key, signal and kind decide
// everything else in assign.
void Settings::setMode(DetectorMode value) { assign(mode_, value, SettingsTable::mode); }
void Settings::setThresholdDb(double value) { assign(thresholdDb_, value, SettingsTable::thresholdDb); }
void Settings::setAttackMs(double value) { assign(attackMs_, value, SettingsTable::attackMs); }
void Settings::setReleaseMs(double value) { assign(releaseMs_, value, SettingsTable::releaseMs); }
void Settings::setRmsWindowMs(double value) { assign(rmsWindowMs_, value, SettingsTable::rmsWindowMs); }
void Settings::setRatio(double value) { assign(ratio_, value, SettingsTable::ratio); }
void Settings::setKneeDb(double value) { assign(kneeDb_, value, SettingsTable::kneeDb); }
void Settings::setMakeupGainDb(double value) { assign(makeupGainDb_, value, SettingsTable::makeupGainDb); }
void Settings::setAutoMakeup(bool value) { assign(autoMakeup_, value, SettingsTable::autoMakeup); }
void Settings::setHoldOnMs(double value) { assign(holdOnMs_, value, SettingsTable::holdOnMs); }
void Settings::setHoldOffMs(double value) { assign(holdOffMs_, value, SettingsTable::holdOffMs); }
void Settings::setDetectionFilterMode(DetectionFilterMode value) {
    assign(detectionFilterMode_, value, SettingsTable::detectionFilterMode);
}
void Settings::setSidechainHighpassHz(double value) {
    assign(sidechainHighpassHz_, value, SettingsTable::sidechainHighpassHz);
}
void Settings::setSidechainLowpassHz(double value) {
    assign(sidechainLowpassHz_, value, SettingsTable::sidechainLowpassHz);
}
void Settings::setSidechainSlope(int value) { assign(sidechainSlope_, value, SettingsTable::sidechainSlope); }
void Settings::setInputDeviceUID(const std::optional<QString>& value) {
    assign(inputDeviceUID_, value, SettingsTable::inputDeviceUID);
}
void Settings::setInputChannel(int value) { assign(inputChannel_, value, SettingsTable::inputChannel); }
void Settings::setProcessAudio(bool value) { assign(processAudio_, value, SettingsTable::processAudio); }
void Settings::setOutputDeviceUID(const std::optional<QString>& value) {
    assign(outputDeviceUID_, value, SettingsTable::outputDeviceUID);
}
void Settings::setWeighting(LevelWeighting value) { assign(weighting_, value, SettingsTable::weighting); }
void Settings::setAuditionEnabled(bool value) { assign(auditionEnabled_, value, SettingsTable::auditionEnabled); }
void Settings::setAuditionShape(ToneShape value) { assign(auditionShape_, value, SettingsTable::auditionShape); }
void Settings::setShowWaveform(bool value) { assign(showWaveform_, value, SettingsTable::showWaveform); }
void Settings::setLevelDisplay(LevelDisplayMode value) { assign(levelDisplay_, value, SettingsTable::levelDisplay); }
void Settings::setSplOffsetDb(double value) { assign(splOffsetDb_, value, SettingsTable::splOffsetDb); }
void Settings::setIsCalibrated(bool value) { assign(isCalibrated_, value, SettingsTable::isCalibrated); }
void Settings::setCalibrationDeviceUID(const std::optional<QString>& value) {
    assign(calibrationDeviceUID_, value, SettingsTable::calibrationDeviceUID);
}
void Settings::setCalibrationVolume(const std::optional<double>& value) {
    assign(calibrationVolume_, value, SettingsTable::calibrationVolume);
}
void Settings::setCalibrationUncertain(bool value) {
    assign(calibrationUncertain_, value, SettingsTable::calibrationUncertain);
}
void Settings::setOverlayMessage(const QString& value) {
    assign(overlayMessage_, value, SettingsTable::overlayMessage);
}
void Settings::setShowLevelOnOverlay(bool value) {
    assign(showLevelOnOverlay_, value, SettingsTable::showLevelOnOverlay);
}
void Settings::setShowLevelInMenuBar(bool value) {
    assign(showLevelInMenuBar_, value, SettingsTable::showLevelInMenuBar);
}
void Settings::setShowThresholdInMenuBar(bool value) {
    assign(showThresholdInMenuBar_, value, SettingsTable::showThresholdInMenuBar);
}
void Settings::setOverlayOpacity(double value) { assign(overlayOpacity_, value, SettingsTable::overlayOpacity); }
void Settings::setOverlayOnAllScreens(bool value) {
    assign(overlayOnAllScreens_, value, SettingsTable::overlayOnAllScreens);
}

void Settings::setOverlayScreens(const QString& value) {
    assign(overlayScreens_, value, SettingsTable::overlayScreens);
}

void Settings::setOverlayHighContrast(bool value) {
    assign(overlayHighContrast_, value, SettingsTable::overlayHighContrast);
}

void Settings::setAppZoom(double value) { assign(appZoom_, value, SettingsTable::appZoom); }
void Settings::setPlayChimeOnTrigger(bool value) {
    assign(playChimeOnTrigger_, value, SettingsTable::playChimeOnTrigger);
}
void Settings::setOverlayReactsToLevel(bool value) {
    assign(overlayReactsToLevel_, value, SettingsTable::overlayReactsToLevel);
}
void Settings::setShowQuietOnOverlay(bool value) {
    assign(showQuietOnOverlay_, value, SettingsTable::showQuietOnOverlay);
}

void Settings::setNotifyWhenSignShows(bool value) {
    assign(notifyWhenSignShows_, value, SettingsTable::notifyWhenSignShows);
}

void Settings::setTimetable(const QString& value) { assign(timetable_, value, SettingsTable::timetable); }

void Settings::setTimetableFilter(const QString& value) {
    assign(timetableFilter_, value, SettingsTable::timetableFilter);
}

void Settings::setQuietGoalMinutes(int value) { assign(quietGoalMinutes_, value, SettingsTable::quietGoalMinutes); }

void Settings::setShowDismissHintOnOverlay(bool value) {
    assign(showDismissHintOnOverlay_, value, SettingsTable::showDismissHintOnOverlay);
}
void Settings::setShowSign(bool value) { assign(showSign_, value, SettingsTable::showSign); }
void Settings::setActivePresetID(const std::optional<QString>& value) {
    assign(activePresetID_, value, SettingsTable::activePresetID);
}
void Settings::setIsMonitoring(bool value) { assign(isMonitoring_, value, SettingsTable::isMonitoring); }
void Settings::setLaunchAtLogin(bool value) { assign(launchAtLogin_, value, SettingsTable::launchAtLogin); }
void Settings::setHotKeyRegistered(bool value) { assign(hotKeyRegistered_, value, SettingsTable::hotKeyRegistered); }
void Settings::setHistoryEnabled(bool value) { assign(historyEnabled_, value, SettingsTable::historyEnabled); }
void Settings::setHistoryRetentionDays(int value) {
    assign(historyRetentionDays_, value, SettingsTable::historyRetentionDays);
}
void Settings::setAllowTraining(bool value) { assign(allowTraining_, value, SettingsTable::allowTraining); }
void Settings::setAllowQuit(bool value) { assign(allowQuit_, value, SettingsTable::allowQuit); }
void Settings::setTextfileDirectory(const std::optional<QString>& value) {
    assign(textfileDirectory_, value, SettingsTable::textfileDirectory);
}

// Each setter sends its own aboutToChange and change signal and writes on its own, so subscribers
// see the preset arrive one setting at a time. A locked setting keeps its value while the others
// change. The preset id is still recorded last, and in that case matchesActivePreset then reports
// false.
void Settings::apply(const Preset& preset) {
    setShowSign(preset.showSign);
    setMode(preset.mode);
    setThresholdDb(preset.thresholdDb);
    setRatio(preset.ratio);
    setKneeDb(preset.kneeDb);
    setAttackMs(preset.attackMs);
    setReleaseMs(preset.releaseMs);
    setRmsWindowMs(preset.rmsWindowMs);
    setHoldOnMs(preset.holdOnMs);
    setHoldOffMs(preset.holdOffMs);
    setDetectionFilterMode(preset.filter);
    setAutoMakeup(preset.autoMakeup);
    setActivePresetID(QString::fromStdString(preset.id));
}

// Reads through the recommended layer, so an administrator's recommended value takes the place of
// the table's fallback. Where the layer gives none, read() falls back to the table as usual.
template <typename S>
auto Settings::defaultOf(const S& setting) const {
    return read(preferences_.recommended(), setting);
}

// Goes through the normal setters, so locked settings stay as they are. activePresetID is
// untouched, so activePresetName may still name a preset that matchesActivePreset no longer
// reports as matched.
void Settings::resetDetectorDefaults() {
    setMode(defaultOf(SettingsTable::mode));
    setThresholdDb(defaultOf(SettingsTable::thresholdDb));
    setAttackMs(defaultOf(SettingsTable::attackMs));
    setReleaseMs(defaultOf(SettingsTable::releaseMs));
    setRmsWindowMs(defaultOf(SettingsTable::rmsWindowMs));
    setRatio(defaultOf(SettingsTable::ratio));
    setKneeDb(defaultOf(SettingsTable::kneeDb));
    setMakeupGainDb(defaultOf(SettingsTable::makeupGainDb));
    setAutoMakeup(defaultOf(SettingsTable::autoMakeup));
    setDetectionFilterMode(defaultOf(SettingsTable::detectionFilterMode));
    setSidechainHighpassHz(defaultOf(SettingsTable::sidechainHighpassHz));
    setSidechainLowpassHz(defaultOf(SettingsTable::sidechainLowpassHz));
    setSidechainSlope(defaultOf(SettingsTable::sidechainSlope));
    setHoldOnMs(defaultOf(SettingsTable::holdOnMs));
    setHoldOffMs(defaultOf(SettingsTable::holdOffMs));
}

const Preset* Settings::activePreset() const {
    if (!activePresetID_) return nullptr;
    // Preset::find looks the id up among the built-in presets; an id that names no preset gives
    // nullptr.
    return Preset::find(activePresetID_->toStdString());
}

bool Settings::matchesActivePreset() const {
    const Preset* preset = activePreset();
    if (!preset) return false;
    // The discrete settings must match exactly before any number is compared.
    if (showSign() != preset->showSign || mode() != preset->mode || detectionFilterMode() != preset->filter ||
        autoMakeup() != preset->autoMakeup)
        return false;
    const std::pair<double, double> numbers[] = {
        {thresholdDb(), preset->thresholdDb}, {ratio(), preset->ratio},         {kneeDb(), preset->kneeDb},
        {attackMs(), preset->attackMs},       {releaseMs(), preset->releaseMs}, {rmsWindowMs(), preset->rmsWindowMs},
        {holdOnMs(), preset->holdOnMs},       {holdOffMs(), preset->holdOffMs},
    };
    // The test is written as !(difference < tolerance), so a NaN on either side counts as a
    // mismatch. For example, a ratio of 4.005 against 4 passes (0.005 < 0.01), while 4.01 fails.
    for (const auto& [current, wanted] : numbers)
        if (!(std::abs(current - wanted) < presetTolerance)) return false;
    return true;
}

QString Settings::activePresetName() const {
    const Preset* preset = activePreset();
    // "Custom" is shown both when no preset is active and when the id names no preset. Whether the
    // values still match is not considered here.
    return preset ? QString::fromStdString(preset->name) : QStringLiteral("Custom");
}

double Settings::automaticMakeupDb() const {
    // This is the curve's gain reduction for an input at 0 dB, full scale, from the current
    // threshold, ratio and knee. Each argument is a separate atomic load, which is why it can run
    // on the audio thread.
    return CompressorCurve::gainReductionDb(0, thresholdDb(), ratio(), kneeDb());
}

bool Settings::usesRelativeDisplay() const {
    // The automatic case leaves the switch and falls through to the calibration check: absolute
    // levels are shown only once calibrated, and until then the display shows the distance from
    // the threshold.
    switch (levelDisplay()) {
        case LevelDisplayMode::relative:
            return true;
        case LevelDisplayMode::absolute:
            return false;
        case LevelDisplayMode::automatic:
            break;
    }
    return !isCalibrated();
}

}  // namespace hushnow
