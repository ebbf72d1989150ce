/*
 * Tests Settings, the typed store over settings.json. It covers the defaults of an empty store,
 * which stored JSON values are read and which fall back, unusable files, and the key and kind each
 * setter writes. It also covers removal of absent values and the survival of keys Settings does
 * not own. Finally it checks the order in which one assignment is announced, held, delivered and
 * written. The show overloads turn every value type into text, so one read table and one ordering
 * helper can compare any setting as a string.
 */
#include "tests/settings/SettingsFixture.h"

#include <QFile>

#include <functional>
#include <vector>

namespace hushnow {
namespace {

// 17 significant digits print a double without loss, so -40.5 shows as -40.5 and the default -28
// as -28.
std::string show(double value) { return QString::number(value, 'g', 17).toStdString(); }
std::string show(int value) { return std::to_string(value); }
std::string show(bool value) { return value ? "true" : "false"; }
std::string show(const QString& value) { return value.toStdString(); }
std::string show(const std::optional<QString>& value) { return value ? value->toStdString() : "absent"; }
// Any TabledEnum prints as its raw stored string, the same text the file holds. For example,
// LevelDisplayMode::automatic shows as auto.
template <TabledEnum E>
std::string show(E value) {
    return std::string(rawValue(value));
}

using SettingsTest = SettingsFixture;

// Each getter on a store with no file returns its default.
TEST_F(SettingsTest, EmptyStoreGivesEveryDefault) {
    const auto s = makeSettings();
    EXPECT_EQ(s->mode(), DetectorMode::rms);
    EXPECT_EQ(s->thresholdDb(), -28);
    EXPECT_EQ(s->attackMs(), 50);
    EXPECT_EQ(s->releaseMs(), 600);
    EXPECT_EQ(s->rmsWindowMs(), 300);
    EXPECT_EQ(s->ratio(), 4);
    EXPECT_EQ(s->kneeDb(), 6);
    EXPECT_EQ(s->makeupGainDb(), 0);
    EXPECT_FALSE(s->autoMakeup());
    EXPECT_EQ(s->holdOnMs(), 800);
    EXPECT_EQ(s->holdOffMs(), 2500);
    EXPECT_EQ(s->detectionFilterMode(), DetectionFilterMode::off);
    EXPECT_EQ(s->sidechainHighpassHz(), 300);
    EXPECT_EQ(s->sidechainLowpassHz(), 3500);
    EXPECT_EQ(s->sidechainSlope(), 12);
    EXPECT_EQ(s->inputDeviceUID(), std::nullopt);
    EXPECT_EQ(s->inputChannel(), -1);
    EXPECT_FALSE(s->processAudio());
    EXPECT_EQ(s->outputDeviceUID(), std::nullopt);
    EXPECT_EQ(s->weighting(), LevelWeighting::aWeighted);
    EXPECT_FALSE(s->auditionEnabled());
    EXPECT_EQ(s->auditionShape(), ToneShape::sine);
    EXPECT_FALSE(s->showWaveform());
    EXPECT_EQ(s->levelDisplay(), LevelDisplayMode::automatic);
    EXPECT_EQ(s->splOffsetDb(), 0);
    EXPECT_FALSE(s->isCalibrated());
    EXPECT_EQ(s->overlayMessage(), QStringLiteral("Hush Now..."));
    EXPECT_TRUE(s->showLevelOnOverlay());
    EXPECT_TRUE(s->showLevelInMenuBar());
    EXPECT_TRUE(s->showThresholdInMenuBar());
    EXPECT_EQ(s->overlayOpacity(), 0.82);
    EXPECT_TRUE(s->overlayOnAllScreens());
    EXPECT_FALSE(s->playChimeOnTrigger());
    EXPECT_TRUE(s->overlayReactsToLevel());
    EXPECT_TRUE(s->showDismissHintOnOverlay());
    EXPECT_TRUE(s->showSign());
    EXPECT_EQ(s->activePresetID(), std::nullopt);
    EXPECT_FALSE(s->isMonitoring());
    EXPECT_FALSE(s->launchAtLogin());
    EXPECT_TRUE(s->hotKeyRegistered());
    // Reading alone never creates the file.
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

// One table row: the body of the JSON object to store, a getter that renders one setting as text,
// and the text expected from a fresh store.
struct ReadCase {
    std::string stored;  // the "settings.json" object's body
    std::function<std::string(const Settings&)> read;
    std::string expected;
};

// These readers fill the read column of the table; each turns one getter's result into text
// through show.
const auto threshold = [](const Settings& s) { return show(s.thresholdDb()); };
const auto slope = [](const Settings& s) { return show(s.sidechainSlope()); };
const auto channel = [](const Settings& s) { return show(s.inputChannel()); };
const auto autoMakeup = [](const Settings& s) { return show(s.autoMakeup()); };
const auto levelOnOverlay = [](const Settings& s) { return show(s.showLevelOnOverlay()); };
const auto mode = [](const Settings& s) { return show(s.mode()); };
const auto weighting = [](const Settings& s) { return show(s.weighting()); };
const auto levelDisplay = [](const Settings& s) { return show(s.levelDisplay()); };
const auto filter = [](const Settings& s) { return show(s.detectionFilterMode()); };
const auto shape = [](const Settings& s) { return show(s.auditionShape()); };
const auto message = [](const Settings& s) { return show(s.overlayMessage()); };
const auto inputDevice = [](const Settings& s) { return show(s.inputDeviceUID()); };
const auto opacity = [](const Settings& s) { return show(s.overlayOpacity()); };
const auto lowCut = [](const Settings& s) { return show(s.sidechainHighpassHz()); };
const auto highCut = [](const Settings& s) { return show(s.sidechainLowpassHz()); };

// Numbers must be JSON numbers that a double holds exactly. Strings, booleans, null, arrays and
// 2^53 + 1 fall back to the default. NaN and Infinity tokens lose only their own key, so opacity
// 0.5 still reads. Sidechain corners are clamped on reading: the highpass to 20–2000 Hz and the
// lowpass to 500–18000 Hz, so 15000 reads as 2000 and 24 as 500. A non-finite corner reads as the
// default.
TEST_F(SettingsTest, ReadsOnlyValuesOfTheRightKindThatConvertExactly) {
    // Integers take whole-valued doubles such as 24.0 and -3.0, but 24.5 and 1e10 fall back to 12.
    // Flags take true, 1 or 1.0 as true and 0 as false. Any other number gives the default, so 2
    // reads false for autoMakeup and 0.5 reads true for showLevel. Enums must match exactly,
    // including case. Texts must be strings, and a deviceUID of null or a number reads as absent.
    const std::vector<ReadCase> cases = {
        // numbers
        {R"("detector.thresholdDb": -40.5)", threshold, "-40.5"},
        {R"("detector.thresholdDb": -40)", threshold, "-40"},
        {R"("detector.thresholdDb": "-40")", threshold, "-28"},
        {R"("detector.thresholdDb": true)", threshold, "-28"},
        {R"("detector.thresholdDb": null)", threshold, "-28"},
        {R"("detector.thresholdDb": [-40])", threshold, "-28"},
        {R"("detector.thresholdDb": 9007199254740993)", threshold, "-28"},  // 2^53 + 1: no double holds it
        {R"("overlay.opacity": 0.5)", opacity, "0.5"},
        // non-finite numbers from other writers: only that value is lost
        {R"("detector.thresholdDb": NaN, "overlay.opacity": 0.5)", threshold, "-28"},
        {R"("detector.thresholdDb": Infinity, "overlay.opacity": 0.5)", opacity, "0.5"},
        {R"("detector.thresholdDb": -Infinity)", threshold, "-28"},
        {R"("detector.thresholdDb": 1e999, "overlay.opacity": 0.5)", threshold, "-28"},
        {R"("detector.thresholdDb": 1e999, "overlay.opacity": 0.5)", opacity, "0.5"},
        {R"("detector.thresholdDb": 1e-999)", threshold, "0"},  // an underflow reads as the zero it parses to
        {R"("overlay.message": "NaN 1e999", "detector.thresholdDb": -30)", message, "NaN 1e999"},
        // the band's corners come inside the range the detector uses, once, on reading
        {R"("sidechain.highpassHz": 450)", lowCut, "450"},
        {R"("sidechain.highpassHz": 15000)", lowCut, "2000"},
        {R"("sidechain.highpassHz": 5)", lowCut, "20"},
        {R"("sidechain.highpassHz": -Infinity)", lowCut, "300"},
        {R"("sidechain.lowpassHz": 24)", highCut, "500"},
        {R"("sidechain.lowpassHz": 20000)", highCut, "18000"},
        {R"("sidechain.lowpassHz": 8000)", highCut, "8000"},
        // integers
        {R"("sidechain.slopeDbPerOctave": 24)", slope, "24"},
        {R"("sidechain.slopeDbPerOctave": 24.0)", slope, "24"},
        {R"("sidechain.slopeDbPerOctave": 24.5)", slope, "12"},
        {R"("sidechain.slopeDbPerOctave": "24")", slope, "12"},
        {R"("sidechain.slopeDbPerOctave": 1e10)", slope, "12"},
        {R"("sidechain.slopeDbPerOctave": Infinity)", slope, "12"},
        {R"("input.channel": -3.0)", channel, "-3"},
        {R"("input.channel": 2)", channel, "2"},
        // flags
        {R"("detector.autoMakeup": true)", autoMakeup, "true"},
        {R"("detector.autoMakeup": 1)", autoMakeup, "true"},
        {R"("detector.autoMakeup": 1.0)", autoMakeup, "true"},
        {R"("detector.autoMakeup": 2)", autoMakeup, "false"},
        {R"("detector.autoMakeup": "true")", autoMakeup, "false"},
        {R"("overlay.showLevel": 0)", levelOnOverlay, "false"},
        {R"("overlay.showLevel": 0.5)", levelOnOverlay, "true"},
        {R"("overlay.showLevel": NaN)", levelOnOverlay, "true"},
        // enumerations: exact and case-sensitive, each with its own fallback
        {R"("detector.mode": "peak")", mode, "peak"},
        {R"("detector.mode": "Peak")", mode, "rms"},
        {R"("detector.mode": 1)", mode, "rms"},
        {R"("input.weighting": "flat")", weighting, "flat"},
        {R"("input.weighting": "Flat")", weighting, "aWeighted"},
        {R"("display.levelMode": "relative")", levelDisplay, "relative"},
        {R"("display.levelMode": "Relative")", levelDisplay, "auto"},
        {R"("sidechain.mode": "trained")", filter, "trained"},
        {R"("sidechain.mode": "voice ")", filter, "off"},
        {R"("audition.shape": "noiseBand")", shape, "noiseBand"},
        {R"("audition.shape": "noiseband")", shape, "sine"},
        // texts
        {R"("overlay.message": "Quiet, please")", message, "Quiet, please"},
        {R"("overlay.message": "")", message, ""},
        {R"("overlay.message": 5)", message, "Hush Now..."},
        {R"("input.deviceUID": "alsa_input.usb")", inputDevice, "alsa_input.usb"},
        {R"("input.deviceUID": null)", inputDevice, "absent"},
        {R"("input.deviceUID": 7)", inputDevice, "absent"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.stored);
        // The body is wrapped in braces to form a whole object, the file is rewritten, and a new
        // store reads it for each row.
        writeSettingsFile("{" + c.stored + "}");
        EXPECT_EQ(c.read(*makeSettings()), c.expected);
    }
}

// Empty, blank, malformed, non-object and bad-token files all read as defaults.
TEST_F(SettingsTest, UnusableFileGivesDefaultsAndIsKeptAsideByTheFirstWrite) {
    const std::string files[] = {"",
                                 "   \n",
                                 "not json",
                                 "{\"detector.thresholdDb\": -40",
                                 "[-40]",
                                 "\"text\"",
                                 "{\"detector.thresholdDb\": Nonsense}"};
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
        // Clearing the previous copy means the existence check reflects this round only.
        QFile::remove(settingsFile() + ".unreadable");
        writeSettingsFile(text);
        const auto s = makeSettings();
        EXPECT_EQ(s->thresholdDb(), -28);
        EXPECT_EQ(s->mode(), DetectorMode::rms);

        // The first flushed write replaces the file with only the new key. It first copies a
        // non-blank original to settings.json.unreadable; a blank one leaves no copy.
        s->setRatio(3);
        s->flush();
        // setRatio(3) is stored as the float 3.0, and no key survives from the unusable content.
        EXPECT_EQ(storedJson(), nlohmann::json({{"detector.ratio", 3.0}}));
        const bool blank = QByteArray::fromStdString(text).trimmed().isEmpty();
        EXPECT_EQ(QFile::exists(settingsFile() + ".unreadable"), !blank);
        if (!blank) {
            EXPECT_EQ(readFile(settingsFile() + ".unreadable").toStdString(), text);
        }
    }
}

// Every setter writes under its own dotted key. Durations, levels and ratios are stored as floats,
// the slope and channel as integers, and enums as their raw strings.
TEST_F(SettingsTest, EveryAssignmentIsStoredUnderItsKeyInItsKind) {
    {
        const auto s = makeSettings();
        s->setMode(DetectorMode::peak);
        s->setThresholdDb(-31.5);
        s->setAttackMs(12);
        s->setReleaseMs(700);
        s->setRmsWindowMs(250);
        s->setRatio(8);
        s->setKneeDb(3);
        s->setMakeupGainDb(4.5);
        s->setAutoMakeup(true);
        s->setHoldOnMs(900);
        s->setHoldOffMs(3000);
        s->setDetectionFilterMode(DetectionFilterMode::custom);
        s->setSidechainHighpassHz(150);
        s->setSidechainLowpassHz(5000);
        s->setSidechainSlope(24);
        s->setInputDeviceUID(QStringLiteral("mic"));
        s->setInputChannel(1);
        s->setProcessAudio(true);
        s->setOutputDeviceUID(QStringLiteral("speakers"));
        s->setWeighting(LevelWeighting::flat);
        s->setAuditionEnabled(true);
        s->setAuditionShape(ToneShape::noiseBand);
        s->setShowWaveform(true);
        s->setLevelDisplay(LevelDisplayMode::automatic);
        s->setSplOffsetDb(94);
        s->setIsCalibrated(true);
        s->setCalibrationDeviceUID(QStringLiteral("mic"));
        s->setCalibrationVolume(0.75);
        s->setCalibrationUncertain(true);
        s->setOverlayMessage(QStringLiteral("Ruhe bitte…"));
        s->setShowLevelOnOverlay(false);
        s->setShowLevelInMenuBar(false);
        s->setShowThresholdInMenuBar(false);
        s->setOverlayOpacity(0.5);
        s->setOverlayOnAllScreens(false);
        s->setPlayChimeOnTrigger(true);
        s->setOverlayReactsToLevel(false);
        s->setShowDismissHintOnOverlay(false);
        s->setShowSign(false);
        s->setActivePresetID(QStringLiteral("strict"));
        s->setIsMonitoring(true);
        s->setLaunchAtLogin(true);
        s->setHotKeyRegistered(false);
    }
    // setShowSign lands under app.triggerAction. The hot key and calibration-uncertain values have
    // no key here, because neither is written.
    const nlohmann::json expected = {
        {"detector.mode", "peak"},
        {"detector.thresholdDb", -31.5},
        {"detector.attackMs", 12.0},
        {"detector.releaseMs", 700.0},
        {"detector.rmsWindowMs", 250.0},
        {"detector.ratio", 8.0},
        {"detector.kneeDb", 3.0},
        {"detector.makeupGainDb", 4.5},
        {"detector.autoMakeup", true},
        {"detector.holdOnMs", 900.0},
        {"detector.holdOffMs", 3000.0},
        {"sidechain.mode", "custom"},
        {"sidechain.highpassHz", 150.0},
        {"sidechain.lowpassHz", 5000.0},
        {"sidechain.slopeDbPerOctave", 24},
        {"input.deviceUID", "mic"},
        {"input.channel", 1},
        {"audio.process", true},
        {"audio.outputDevice", "speakers"},
        {"input.weighting", "flat"},
        {"audition.enabled", true},
        {"audition.shape", "noiseBand"},
        {"display.waveform", true},
        {"display.levelMode", "auto"},
        {"input.splOffsetDb", 94.0},
        {"input.isCalibrated", true},
        {"input.calibrationDevice", "mic"},
        {"input.calibrationVolume", 0.75},
        {"overlay.message", "Ruhe bitte…"},
        {"overlay.showLevel", false},
        {"menubar.showLevel", false},
        {"menubar.showThreshold", false},
        {"overlay.opacity", 0.5},
        {"overlay.allScreens", false},
        {"overlay.chime", true},
        {"overlay.reactive", false},
        {"overlay.dismissHint", false},
        {"app.triggerAction", false},
        {"app.activePreset", "strict"},
        {"app.isMonitoring", true},
        {"app.launchAtLogin", true},
    };
    const nlohmann::json stored = storedJson();
    EXPECT_EQ(stored, expected) << stored.dump(2);
    // Numbers keep their kind in the file: integers without a fraction, numbers with one.
    EXPECT_TRUE(stored["sidechain.slopeDbPerOctave"].is_number_integer());
    // setRatio(8) was passed a whole number, yet it is stored with a fraction, unlike the slope.
    EXPECT_TRUE(stored["detector.ratio"].is_number_float());

    // The next run reads back what was assigned, but the hot key starts registered again.
    const auto again = makeSettings();
    EXPECT_EQ(again->mode(), DetectorMode::peak);
    EXPECT_EQ(again->thresholdDb(), -31.5);
    EXPECT_EQ(again->sidechainSlope(), 24);
    EXPECT_EQ(again->inputDeviceUID(), QStringLiteral("mic"));
    EXPECT_EQ(again->auditionShape(), ToneShape::noiseBand);
    EXPECT_EQ(again->overlayMessage(), QStringLiteral("Ruhe bitte…"));
    EXPECT_EQ(again->activePresetID(), QStringLiteral("strict"));
    EXPECT_TRUE(again->hotKeyRegistered());
    EXPECT_EQ(again->calibrationVolume(), 0.75);
    EXPECT_FALSE(again->calibrationUncertain());  // this run only, like the hot key
}

// The first line's temporary store is destroyed at once, leaving mic in the file for the next
// store.
TEST_F(SettingsTest, AssigningAbsentRemovesTheKey) {
    makeSettings()->setInputDeviceUID(QStringLiteral("mic"));
    {
        const auto s = makeSettings();
        ASSERT_EQ(s->inputDeviceUID(), QStringLiteral("mic"));
        // Assigning nullopt removes the key instead of writing null, and the getter reports absent
        // at once.
        s->setInputDeviceUID(std::nullopt);
        EXPECT_EQ(s->inputDeviceUID(), std::nullopt);
    }
    EXPECT_FALSE(storedJson().contains("input.deviceUID"));
    EXPECT_EQ(makeSettings()->inputDeviceUID(), std::nullopt);
}

// NaN is held in memory and the getter returns it, but it is left out of the file. The earlier -30
// is removed rather than kept, so a later store reads the default -28. flush still writes an
// object.
TEST_F(SettingsTest, NonFiniteAssignmentIsHeldButNotStored) {
    const auto s = makeSettings();
    s->setThresholdDb(-30);
    s->setThresholdDb(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(s->thresholdDb()));
    s->flush();
    EXPECT_TRUE(storedJson().is_object());
    EXPECT_FALSE(storedJson().contains("detector.thresholdDb"));
    EXPECT_EQ(makeSettings()->thresholdDb(), -28);
}

// Keys Settings does not own, including nested values, survive a rewrite unchanged; only the keys
// assigned here change.
TEST_F(SettingsTest, KeysOfOtherPartsSurviveEveryWrite) {
    writeSettingsFile(R"({"app.hasLaunchedBefore": true,
                          "NSWindow Frame HushNowMainWindow": "100 100 900 740 0 0 1920 1080 ",
                          "future.setting": {"nested": [1, 2.5, "x"]},
                          "detector.thresholdDb": -33})");
    {
        const auto s = makeSettings();
        EXPECT_EQ(s->thresholdDb(), -33);
        s->setThresholdDb(-35);
        // preferences() gives access to raw keys in the same file, here a flag set to the value it
        // already holds.
        s->preferences().setFlag("app.hasLaunchedBefore", true);
        s->setInputDeviceUID(std::nullopt);
    }
    const nlohmann::json stored = storedJson();
    EXPECT_EQ(stored["app.hasLaunchedBefore"], true);
    EXPECT_EQ(stored["NSWindow Frame HushNowMainWindow"], "100 100 900 740 0 0 1920 1080 ");
    EXPECT_EQ(stored["future.setting"], nlohmann::json::parse(R"({"nested": [1, 2.5, "x"]})"));
    // -35 is written back as the float -35.0.
    EXPECT_EQ(stored["detector.thresholdDb"], -35.0);
}

// The signal fires with false, but after flush the file still does not exist, so the value is
// never written.
TEST_F(SettingsTest, HotKeyRegisteredIsAnnouncedButNeverStored) {
    const auto s = makeSettings();
    std::vector<bool> delivered;
    QObject::connect(s.get(), &Settings::hotKeyRegisteredChanged, [&](bool v) { delivered.push_back(v); });
    s->setHotKeyRegistered(false);
    EXPECT_FALSE(s->hotKeyRegistered());
    EXPECT_EQ(delivered, std::vector<bool>{false});
    s->flush();
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

// What a subscriber finds at each step of one assignment.
template <typename Value, typename Read, typename Set, typename Signal>
void expectOrderOfAssignment(Settings& s, const char* key, Value value, Read read, Set set, Signal signal) {
    // Records three snapshots. During aboutToChange, the store holds the old value and the file
    // has it too. During the change signal, the store holds the new value but the file is still
    // old. After flush, the file has the new value.
    std::vector<std::string> events;
    // Returns the key's value from the file as compact JSON text, or "none" when the file is
    // missing, unparsable or lacks the key.
    const auto stored = [&] {
        const nlohmann::json json =
            nlohmann::json::parse(TemporaryXdgHome::readFile(AppPaths::settingsFile()).toStdString(), nullptr, false);
        return json.is_object() && json.contains(key) ? json[key].dump() : std::string("none");
    };
    const auto before = QObject::connect(&s, &Settings::aboutToChange, [&] {
        events.push_back("about: holds " + show(read(s)) + ", file " + stored());
    });
    // The auto parameter lets one lambda take the argument type of whichever change signal is
    // passed.
    const auto changed = QObject::connect(&s, signal, [&](const auto& delivered) {
        events.push_back("changed: " + show(delivered) + ", holds " + show(read(s)) + ", file " + stored());
    });
    // The old value and file are captured before the assignment, because the expected events are
    // built from them.
    const std::string old = show(read(s));
    const std::string oldFile = stored();
    set(s, value);
    s.flush();  // otherwise written a moment later
    events.push_back("after: file " + stored());
    QObject::disconnect(before);
    QObject::disconnect(changed);

    const nlohmann::json written =
        nlohmann::json::parse(TemporaryXdgHome::readFile(AppPaths::settingsFile()).toStdString(), nullptr, false);
    const std::string newFile = written.contains(key) ? written[key].dump() : std::string("none");
    EXPECT_EQ(events, (std::vector<std::string>{
                          "about: holds " + old + ", file " + oldFile,
                          "changed: " + show(value) + ", holds " + show(value) + ", file " + oldFile,
                          "after: file " + newFile,
                      }));
    // Requires the assignment to change the file, so each call must pass a value other than the
    // stored one.
    EXPECT_NE(newFile, oldFile);
}

// Covers a double, an enum, a present text, and then removing that text, whose final file value is
// none.
TEST_F(SettingsTest, AnnouncesThenStoresThenDeliversThenWrites) {
    const auto s = makeSettings();
    s->setThresholdDb(-30);  // so the file exists with an older value
    s->flush();
    expectOrderOfAssignment(
        *s, "detector.thresholdDb", -20.0, [](const Settings& x) { return x.thresholdDb(); },
        [](Settings& x, double v) { x.setThresholdDb(v); }, &Settings::thresholdDbChanged);
    expectOrderOfAssignment(
        *s, "detector.mode", DetectorMode::peak, [](const Settings& x) { return x.mode(); },
        [](Settings& x, DetectorMode v) { x.setMode(v); }, &Settings::modeChanged);
    expectOrderOfAssignment(
        *s, "input.deviceUID", std::optional<QString>(QStringLiteral("usb")),
        [](const Settings& x) { return x.inputDeviceUID(); },
        [](Settings& x, const std::optional<QString>& v) { x.setInputDeviceUID(v); }, &Settings::inputDeviceUIDChanged);
    expectOrderOfAssignment(
        *s, "input.deviceUID", std::optional<QString>(), [](const Settings& x) { return x.inputDeviceUID(); },
        [](Settings& x, const std::optional<QString>& v) { x.setInputDeviceUID(v); }, &Settings::inputDeviceUIDChanged);
}

// shared() returns the same object on each call, and its preferences use the fixture's settings
// file.
TEST_F(SettingsTest, SharedIsOneInstance) {
    EXPECT_EQ(&Settings::shared(), &Settings::shared());
    EXPECT_EQ(Settings::shared().preferences().file(), settingsFile());
}

}  // namespace
}  // namespace hushnow
