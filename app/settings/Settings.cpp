#include "app/settings/Settings.h"

#include "app/platform/AppPaths.h"
#include "dsp/CompressorCurve.h"

#include <cmath>
#include <string_view>

namespace hushnow {
namespace {

static_assert(std::atomic<double>::is_always_lock_free, "the audio thread reads settings without a lock");
static_assert(std::atomic<DetectorMode>::is_always_lock_free);
static_assert(std::atomic<DetectionFilterMode>::is_always_lock_free);

// The preference keys. They are what users' files hold: never rename one.
namespace key {
constexpr std::string_view mode = "detector.mode";
constexpr std::string_view thresholdDb = "detector.thresholdDb";
constexpr std::string_view attackMs = "detector.attackMs";
constexpr std::string_view releaseMs = "detector.releaseMs";
constexpr std::string_view rmsWindowMs = "detector.rmsWindowMs";
constexpr std::string_view ratio = "detector.ratio";
constexpr std::string_view kneeDb = "detector.kneeDb";
constexpr std::string_view makeupGainDb = "detector.makeupGainDb";
constexpr std::string_view autoMakeup = "detector.autoMakeup";
constexpr std::string_view holdOnMs = "detector.holdOnMs";
constexpr std::string_view holdOffMs = "detector.holdOffMs";
constexpr std::string_view detectionFilterMode = "sidechain.mode";
constexpr std::string_view sidechainHighpassHz = "sidechain.highpassHz";
constexpr std::string_view sidechainLowpassHz = "sidechain.lowpassHz";
constexpr std::string_view sidechainSlope = "sidechain.slopeDbPerOctave";
constexpr std::string_view inputDeviceUID = "input.deviceUID";
constexpr std::string_view inputChannel = "input.channel";
constexpr std::string_view processAudio = "audio.process";
constexpr std::string_view outputDeviceUID = "audio.outputDevice";
constexpr std::string_view weighting = "input.weighting";
constexpr std::string_view auditionEnabled = "audition.enabled";
constexpr std::string_view auditionShape = "audition.shape";
constexpr std::string_view showWaveform = "display.waveform";
constexpr std::string_view levelDisplay = "display.levelMode";
constexpr std::string_view splOffsetDb = "input.splOffsetDb";
constexpr std::string_view isCalibrated = "input.isCalibrated";
constexpr std::string_view overlayMessage = "overlay.message";
constexpr std::string_view showLevelOnOverlay = "overlay.showLevel";
constexpr std::string_view showLevelInMenuBar = "menubar.showLevel";
constexpr std::string_view showThresholdInMenuBar = "menubar.showThreshold";
constexpr std::string_view overlayOpacity = "overlay.opacity";
constexpr std::string_view overlayOnAllScreens = "overlay.allScreens";
constexpr std::string_view playChimeOnTrigger = "overlay.chime";
constexpr std::string_view overlayReactsToLevel = "overlay.reactive";
constexpr std::string_view showDismissHintOnOverlay = "overlay.dismissHint";
constexpr std::string_view showSign = "app.triggerAction";
constexpr std::string_view activePresetID = "app.activePreset";
constexpr std::string_view isMonitoring = "app.isMonitoring";
constexpr std::string_view launchAtLogin = "app.launchAtLogin";
}  // namespace key

// Defaults of the detector and side-chain, shared by reading and by resetDetectorDefaults().
namespace standard {
constexpr DetectorMode mode = DetectorMode::rms;
constexpr double thresholdDb = -28;
constexpr double attackMs = 50;
constexpr double releaseMs = 600;
constexpr double rmsWindowMs = 300;
constexpr double ratio = 4;
constexpr double kneeDb = 6;
constexpr double makeupGainDb = 0;
constexpr bool autoMakeup = false;
constexpr double holdOnMs = 800;
constexpr double holdOffMs = 2500;
constexpr DetectionFilterMode detectionFilterMode = DetectionFilterMode::off;
constexpr double sidechainHighpassHz = 300;
constexpr double sidechainLowpassHz = 3500;
constexpr int sidechainSlope = 12;
}  // namespace standard

constexpr double presetTolerance = 0.01;
constexpr double silenceDb = -119;

std::optional<QString> optionalText(const Preferences& preferences, std::string_view key) {
    const std::optional<std::string> text = preferences.text(key);
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

// An enumeration matches one of its raw strings exactly, or takes the default.
template <typename E>
E enumeration(const Preferences& preferences, std::string_view key, E fallback) {
    const std::optional<std::string> text = preferences.text(key);
    if (!text) return fallback;
    return fromRaw<E>(*text).value_or(fallback);
}

std::string rawString(auto value) { return std::string(rawValue(value)); }

}  // namespace

Settings& Settings::shared() {
    // Never destroyed: the audio thread may still read it while the program exits.
    static Settings* const instance = new Settings(AppPaths::settingsFile());
    return *instance;
}

Settings::Settings(const QString& preferencesFile, QObject* parent)
    : QObject(parent),
      preferences_(preferencesFile),
      mode_(enumeration(preferences_, key::mode, standard::mode)),
      thresholdDb_(preferences_.number(key::thresholdDb).value_or(standard::thresholdDb)),
      attackMs_(preferences_.number(key::attackMs).value_or(standard::attackMs)),
      releaseMs_(preferences_.number(key::releaseMs).value_or(standard::releaseMs)),
      rmsWindowMs_(preferences_.number(key::rmsWindowMs).value_or(standard::rmsWindowMs)),
      ratio_(preferences_.number(key::ratio).value_or(standard::ratio)),
      kneeDb_(preferences_.number(key::kneeDb).value_or(standard::kneeDb)),
      makeupGainDb_(preferences_.number(key::makeupGainDb).value_or(standard::makeupGainDb)),
      autoMakeup_(preferences_.flag(key::autoMakeup).value_or(standard::autoMakeup)),
      holdOnMs_(preferences_.number(key::holdOnMs).value_or(standard::holdOnMs)),
      holdOffMs_(preferences_.number(key::holdOffMs).value_or(standard::holdOffMs)),
      detectionFilterMode_(enumeration(preferences_, key::detectionFilterMode, standard::detectionFilterMode)),
      sidechainHighpassHz_(preferences_.number(key::sidechainHighpassHz).value_or(standard::sidechainHighpassHz)),
      sidechainLowpassHz_(preferences_.number(key::sidechainLowpassHz).value_or(standard::sidechainLowpassHz)),
      sidechainSlope_(preferences_.integer(key::sidechainSlope).value_or(standard::sidechainSlope)),
      inputDeviceUID_(optionalText(preferences_, key::inputDeviceUID)),
      inputChannel_(preferences_.integer(key::inputChannel).value_or(-1)),
      processAudio_(preferences_.flag(key::processAudio).value_or(false)),
      outputDeviceUID_(optionalText(preferences_, key::outputDeviceUID)),
      weighting_(enumeration(preferences_, key::weighting, LevelWeighting::aWeighted)),
      auditionEnabled_(preferences_.flag(key::auditionEnabled).value_or(false)),
      auditionShape_(enumeration(preferences_, key::auditionShape, ToneShape::sine)),
      showWaveform_(preferences_.flag(key::showWaveform).value_or(false)),
      levelDisplay_(enumeration(preferences_, key::levelDisplay, LevelDisplayMode::automatic)),
      splOffsetDb_(preferences_.number(key::splOffsetDb).value_or(0)),
      isCalibrated_(preferences_.flag(key::isCalibrated).value_or(false)),
      overlayMessage_(optionalText(preferences_, key::overlayMessage).value_or(QStringLiteral("Hush Now..."))),
      showLevelOnOverlay_(preferences_.flag(key::showLevelOnOverlay).value_or(true)),
      showLevelInMenuBar_(preferences_.flag(key::showLevelInMenuBar).value_or(true)),
      showThresholdInMenuBar_(preferences_.flag(key::showThresholdInMenuBar).value_or(true)),
      overlayOpacity_(preferences_.number(key::overlayOpacity).value_or(0.82)),
      overlayOnAllScreens_(preferences_.flag(key::overlayOnAllScreens).value_or(true)),
      playChimeOnTrigger_(preferences_.flag(key::playChimeOnTrigger).value_or(false)),
      overlayReactsToLevel_(preferences_.flag(key::overlayReactsToLevel).value_or(true)),
      showDismissHintOnOverlay_(preferences_.flag(key::showDismissHintOnOverlay).value_or(true)),
      showSign_(preferences_.flag(key::showSign).value_or(true)),
      activePresetID_(optionalText(preferences_, key::activePresetID)),
      isMonitoring_(preferences_.flag(key::isMonitoring).value_or(false)),
      launchAtLogin_(preferences_.flag(key::launchAtLogin).value_or(false)),
      hotKeyRegistered_(true) {}

template <typename T, typename Write>
void Settings::assign(std::atomic<T>& field, T value, void (Settings::*changed)(T), Write write) {
    emit aboutToChange();
    field.store(value, std::memory_order_relaxed);
    emit(this->*changed)(value);
    write();
}

template <typename T, typename Write>
void Settings::assign(T& field, const T& value, void (Settings::*changed)(const T&), Write write) {
    const T copy = value;  // the argument may be a reference into this very field
    emit aboutToChange();
    field = copy;
    emit(this->*changed)(copy);
    write();
}

void Settings::storeText(std::string_view key, const std::optional<QString>& value) {
    if (value)
        preferences_.setText(key, value->toStdString());
    else
        preferences_.remove(key);
}

#define HUSHNOW_NUMBER_SETTER(Setter, name)                                                                  \
    void Settings::Setter(double value) {                                                                    \
        assign(name##_, value, &Settings::name##Changed, [&] { preferences_.setNumber(key::name, value); }); \
    }
#define HUSHNOW_INTEGER_SETTER(Setter, name)                                                                  \
    void Settings::Setter(int value) {                                                                        \
        assign(name##_, value, &Settings::name##Changed, [&] { preferences_.setInteger(key::name, value); }); \
    }
#define HUSHNOW_FLAG_SETTER(Setter, name)                                                                  \
    void Settings::Setter(bool value) {                                                                    \
        assign(name##_, value, &Settings::name##Changed, [&] { preferences_.setFlag(key::name, value); }); \
    }
#define HUSHNOW_ENUM_SETTER(Setter, name, Type)                                                                       \
    void Settings::Setter(Type value) {                                                                               \
        assign(name##_, value, &Settings::name##Changed, [&] { preferences_.setText(key::name, rawString(value)); }); \
    }
#define HUSHNOW_OPTIONAL_TEXT_SETTER(Setter, name)                                                \
    void Settings::Setter(const std::optional<QString>& value) {                                  \
        assign(name##_, value, &Settings::name##Changed, [&] { storeText(key::name, name##_); }); \
    }

HUSHNOW_ENUM_SETTER(setMode, mode, DetectorMode)
HUSHNOW_NUMBER_SETTER(setThresholdDb, thresholdDb)
HUSHNOW_NUMBER_SETTER(setAttackMs, attackMs)
HUSHNOW_NUMBER_SETTER(setReleaseMs, releaseMs)
HUSHNOW_NUMBER_SETTER(setRmsWindowMs, rmsWindowMs)
HUSHNOW_NUMBER_SETTER(setRatio, ratio)
HUSHNOW_NUMBER_SETTER(setKneeDb, kneeDb)
HUSHNOW_NUMBER_SETTER(setMakeupGainDb, makeupGainDb)
HUSHNOW_FLAG_SETTER(setAutoMakeup, autoMakeup)
HUSHNOW_NUMBER_SETTER(setHoldOnMs, holdOnMs)
HUSHNOW_NUMBER_SETTER(setHoldOffMs, holdOffMs)
HUSHNOW_ENUM_SETTER(setDetectionFilterMode, detectionFilterMode, DetectionFilterMode)
HUSHNOW_NUMBER_SETTER(setSidechainHighpassHz, sidechainHighpassHz)
HUSHNOW_NUMBER_SETTER(setSidechainLowpassHz, sidechainLowpassHz)
HUSHNOW_INTEGER_SETTER(setSidechainSlope, sidechainSlope)
HUSHNOW_OPTIONAL_TEXT_SETTER(setInputDeviceUID, inputDeviceUID)
HUSHNOW_INTEGER_SETTER(setInputChannel, inputChannel)
HUSHNOW_FLAG_SETTER(setProcessAudio, processAudio)
HUSHNOW_OPTIONAL_TEXT_SETTER(setOutputDeviceUID, outputDeviceUID)
HUSHNOW_ENUM_SETTER(setWeighting, weighting, LevelWeighting)
HUSHNOW_FLAG_SETTER(setAuditionEnabled, auditionEnabled)
HUSHNOW_ENUM_SETTER(setAuditionShape, auditionShape, ToneShape)
HUSHNOW_FLAG_SETTER(setShowWaveform, showWaveform)
HUSHNOW_ENUM_SETTER(setLevelDisplay, levelDisplay, LevelDisplayMode)
HUSHNOW_NUMBER_SETTER(setSplOffsetDb, splOffsetDb)
HUSHNOW_FLAG_SETTER(setIsCalibrated, isCalibrated)
HUSHNOW_FLAG_SETTER(setShowLevelOnOverlay, showLevelOnOverlay)
HUSHNOW_FLAG_SETTER(setShowLevelInMenuBar, showLevelInMenuBar)
HUSHNOW_FLAG_SETTER(setShowThresholdInMenuBar, showThresholdInMenuBar)
HUSHNOW_NUMBER_SETTER(setOverlayOpacity, overlayOpacity)
HUSHNOW_FLAG_SETTER(setOverlayOnAllScreens, overlayOnAllScreens)
HUSHNOW_FLAG_SETTER(setPlayChimeOnTrigger, playChimeOnTrigger)
HUSHNOW_FLAG_SETTER(setOverlayReactsToLevel, overlayReactsToLevel)
HUSHNOW_FLAG_SETTER(setShowDismissHintOnOverlay, showDismissHintOnOverlay)
HUSHNOW_FLAG_SETTER(setShowSign, showSign)
HUSHNOW_OPTIONAL_TEXT_SETTER(setActivePresetID, activePresetID)
HUSHNOW_FLAG_SETTER(setIsMonitoring, isMonitoring)
HUSHNOW_FLAG_SETTER(setLaunchAtLogin, launchAtLogin)

#undef HUSHNOW_NUMBER_SETTER
#undef HUSHNOW_INTEGER_SETTER
#undef HUSHNOW_FLAG_SETTER
#undef HUSHNOW_ENUM_SETTER
#undef HUSHNOW_OPTIONAL_TEXT_SETTER

void Settings::setOverlayMessage(const QString& value) {
    assign(overlayMessage_, value, &Settings::overlayMessageChanged,
           [&] { preferences_.setText(key::overlayMessage, overlayMessage_.toStdString()); });
}

void Settings::setHotKeyRegistered(bool value) {
    assign(hotKeyRegistered_, value, &Settings::hotKeyRegisteredChanged, [] {});
}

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

void Settings::resetDetectorDefaults() {
    setMode(standard::mode);
    setThresholdDb(standard::thresholdDb);
    setAttackMs(standard::attackMs);
    setReleaseMs(standard::releaseMs);
    setRmsWindowMs(standard::rmsWindowMs);
    setRatio(standard::ratio);
    setKneeDb(standard::kneeDb);
    setMakeupGainDb(standard::makeupGainDb);
    setAutoMakeup(standard::autoMakeup);
    setDetectionFilterMode(standard::detectionFilterMode);
    setSidechainHighpassHz(standard::sidechainHighpassHz);
    setSidechainLowpassHz(standard::sidechainLowpassHz);
    setSidechainSlope(standard::sidechainSlope);
    setHoldOnMs(standard::holdOnMs);
    setHoldOffMs(standard::holdOffMs);
}

const Preset* Settings::activePreset() const {
    if (!activePresetID_) return nullptr;
    return Preset::find(activePresetID_->toStdString());
}

bool Settings::matchesActivePreset() const {
    const Preset* preset = activePreset();
    if (!preset) return false;
    if (showSign() != preset->showSign || mode() != preset->mode || detectionFilterMode() != preset->filter ||
        autoMakeup() != preset->autoMakeup)
        return false;
    const std::pair<double, double> numbers[] = {
        {thresholdDb(), preset->thresholdDb}, {ratio(), preset->ratio},         {kneeDb(), preset->kneeDb},
        {attackMs(), preset->attackMs},       {releaseMs(), preset->releaseMs}, {rmsWindowMs(), preset->rmsWindowMs},
        {holdOnMs(), preset->holdOnMs},       {holdOffMs(), preset->holdOffMs},
    };
    for (const auto& [current, wanted] : numbers)
        if (!(std::abs(current - wanted) < presetTolerance)) return false;
    return true;
}

QString Settings::activePresetName() const {
    const Preset* preset = activePreset();
    return preset ? QString::fromStdString(preset->name) : QStringLiteral("Custom");
}

double Settings::automaticMakeupDb() const {
    return CompressorCurve::gainReductionDb(0, thresholdDb(), ratio(), kneeDb());
}

bool Settings::usesRelativeDisplay() const {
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

// QString::asprintf formats numbers the same in every locale.
QString Settings::displayLevel(double db, bool withUnit) const {
    if (db <= silenceDb) return QStringLiteral("--");
    if (isCalibrated()) return QString::asprintf(withUnit ? "%.0f dB SPL" : "%.0f", db + splOffsetDb());
    return QString::asprintf(withUnit ? "%.1f dBFS" : "%.1f", db);
}

QString Settings::displayRoomLevel(double db, bool shortForm) const {
    if (!usesRelativeDisplay()) return displayLevel(db, true);
    if (db <= silenceDb) return QStringLiteral("--");
    const double d = db - thresholdDb();
    if (shortForm) return QString::asprintf(d >= 0 ? "+%.0f over" : "%.0f under", d);
    return QString::asprintf(d >= 0 ? "%+.1f dB over" : "%.1f dB under", d);
}

}  // namespace hushnow
