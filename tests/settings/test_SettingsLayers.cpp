/*
 * Tests how the settings store merges its layers: the system-wide recommended.json, the user's
 * settings.json and the system-wide managed.json. The system files are found in a HushNow folder
 * under each XDG_CONFIG_DIRS entry. Managed values win over everything and lock their keys, user
 * values win over recommended ones, and recommended values replace the built-in defaults. A bad
 * system file or entry is skipped and logged in one line, and locked values are never written into
 * the user's file. The fixture points XDG_CONFIG_DIRS at two temporary folders and restores the
 * variable afterwards.
 */
#include "app/settings/SettingsByKey.h"
#include "app/settings/SettingsCatalog.h"
#include "app/settings/SettingsLayer.h"
#include "tests/settings/SettingsFixture.h"

#include <QDir>

#include <string>
#include <vector>

namespace hushnow {
namespace {

// Two system configuration folders (first wins) beside the temporary home.
class SettingsLayersTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Whether the variable was set is kept apart from its value, so TearDown can unset it
        // rather than leave it empty.
        saved_ = qgetenv("XDG_CONFIG_DIRS");
        wasSet_ = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
        // The list gives the folders in order, so etc0 comes first and wins.
        qputenv("XDG_CONFIG_DIRS", (systemDir(0) + u':' + systemDir(1)).toUtf8());
    }
    void TearDown() override {
        if (wasSet_)
            qputenv("XDG_CONFIG_DIRS", saved_);
        else
            qunsetenv("XDG_CONFIG_DIRS");
        SettingsFixture::TearDown();
    }

    QString systemDir(int i) const { return filePath(QStringLiteral("etc%1/xdg").arg(i)); }
    QString systemFile(int i, const char* name) const {
        return systemDir(i) + QStringLiteral("/HushNow/") + QLatin1String(name);
    }
    void writeSystemFile(int i, const char* name, const std::string& text) const {
        writeFile(systemFile(i, name), QByteArray::fromStdString(text));
    }
    // Unlike makeSettings, this store is given the system layers as well as the user's file.
    std::unique_ptr<Settings> makeLayeredSettings() const {
        return std::make_unique<Settings>(settingsFile(), SettingsLayers::system());
    }
    QString log() const { return QString::fromUtf8(readFile(stateHome() + QStringLiteral("/HushNow/HushNow.log"))); }

private:
    QByteArray saved_;
    bool wasSet_ = false;
};

// One row of the layer table: which files exist and with what text, and what the store must then
// read, lock and log. Only the first system folder is used.
struct LayerCase {
    const char* name;
    std::string recommended;  // recommended.json of the first folder; empty: no file
    std::string user;         // settings.json
    std::string managed;      // managed.json of the first folder
    double thresholdDb;       // what the store reads
    bool locked;
    const char* logged;  // a piece of the one log line; empty: nothing logged about the files
};

// detector.thresholdDb defaults to -28; the range is -100 to 0.
const LayerCase layerCases[] = {
    {"NoFiles", "", "", "", -28, false, ""},
    {"RecommendedStandsInForTheDefault", R"({"detector.thresholdDb": -35})", "", "", -35, false, ""},
    {"UserWinsOverRecommended", R"({"detector.thresholdDb": -35})", R"({"detector.thresholdDb": -20})", "", -20, false,
     ""},
    {"UsersBadValueLeavesRecommended", R"({"detector.thresholdDb": -35})", R"({"detector.thresholdDb": "loud"})", "",
     -35, false, ""},
    {"ManagedWinsOverUser", "", R"({"detector.thresholdDb": -20})", R"({"detector.thresholdDb": -40})", -40, true, ""},
    {"ManagedWinsOverAll", R"({"detector.thresholdDb": -35})", R"({"detector.thresholdDb": -20})",
     R"({"detector.thresholdDb": -40})", -40, true, ""},
    {"ManagedNotJson", "", R"({"detector.thresholdDb": -20})", "{not json", -20, false, "is not a JSON object"},
    {"ManagedArray", "", "", "[1, 2]", -28, false, "is not a JSON object"},
    {"ManagedWrongKind", "", R"({"detector.thresholdDb": -20})", R"({"detector.thresholdDb": "-40"})", -20, false,
     "detector.thresholdDb is not a number"},
    {"ManagedOutOfRange", "", R"({"detector.thresholdDb": -20})", R"({"detector.thresholdDb": 30})", -20, false,
     "detector.thresholdDb is outside -100 to 0"},
    {"ManagedNonFinite", "", "", R"({"detector.thresholdDb": NaN})", -28, false, "not a number"},
    {"ManagedUnknownKeyLeavesTheOthers", "", "", R"({"detector.threshold": -40, "detector.thresholdDb": -45})", -45,
     true, "\"detector.threshold\" is no setting"},
    {"RecommendedOutOfRange", R"({"detector.thresholdDb": -300})", "", "", -28, false, "outside -100 to 0"},
};

class LayerTable : public SettingsLayersTest, public ::testing::WithParamInterface<LayerCase> {};

// A managed file that is not a JSON object is ignored whole. A managed entry of the wrong kind,
// out of range or non-finite drops only that key and leaves the user's value in force. An unknown
// key is skipped, and the keys beside it still lock.
TEST_P(LayerTable, ReadsTheWinningLayer) {
    const LayerCase& c = GetParam();
    if (!c.recommended.empty()) writeSystemFile(0, "recommended.json", c.recommended);
    if (!c.user.empty()) writeSettingsFile(c.user);
    if (!c.managed.empty()) writeSystemFile(0, "managed.json", c.managed);
    const auto s = makeLayeredSettings();
    EXPECT_EQ(s->thresholdDb(), c.thresholdDb);
    EXPECT_EQ(s->isLocked("detector.thresholdDb"), c.locked);
    // A locked key names the managed file that locked it; an unlocked key gives an empty string.
    EXPECT_EQ(s->lockingFile("detector.thresholdDb"), c.locked ? systemFile(0, "managed.json") : QString());
    // logged is a C string, so its first character shows whether a log line is expected, and then
    // exactly one newline must appear.
    if (*c.logged) {
        EXPECT_TRUE(log().contains(QLatin1String(c.logged))) << log().toStdString();
        EXPECT_EQ(log().count(u'\n'), 1) << log().toStdString();
    } else {
        EXPECT_EQ(log(), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerTable, ::testing::ValuesIn(layerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsLayersTest, AssigningALockedSettingChangesNothingAndNeverWritesTheManagedValue) {
    writeSettingsFile(R"({"detector.thresholdDb": -20, "detector.ratio": 2})");
    writeSystemFile(0, "managed.json", R"({"detector.thresholdDb": -40, "detector.mode": "peak"})");
    {
        // The store lives only in this block, so it is gone before the file is read below; the
        // checks after the block show what had reached the file by then.
        const auto s = makeLayeredSettings();
        int announced = 0;
        QObject::connect(s.get(), &Settings::thresholdDbChanged, [&] { ++announced; });
        // The setter, the preset and the reset all try to move the locked threshold; none may
        // change it or emit thresholdDbChanged.
        s->setThresholdDb(-10);
        s->setRatio(8);  // not locked: written as ever
        s->apply(Preset::builtIn().front());
        s->resetDetectorDefaults();
        EXPECT_EQ(s->thresholdDb(), -40);
        EXPECT_EQ(s->mode(), DetectorMode::peak);
        EXPECT_EQ(announced, 0);
        // assign reports the lock with its own message, not as an unknown key or a bad value.
        const auto refused = SettingsByKey::assign(*s, "detector.thresholdDb", "-5");
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->find("set by your school"), std::string::npos);
    }
    const nlohmann::json stored = storedJson();
    EXPECT_EQ(stored.at("detector.thresholdDb"), -20);  // the user's own value, kept for when it is unlocked
    EXPECT_FALSE(stored.contains("detector.mode"));
    EXPECT_EQ(stored.at("detector.ratio"), SettingsTable::ratio.fallback);  // the reset reached it
}

// A reset goes to the recommended value instead of the built-in default, and a value read only
// from recommended.json is not written to the user's file on flush.
TEST_F(SettingsLayersTest, ResetGoesToTheRecommendedValuesWithoutWritingThemUnasked) {
    writeSystemFile(0, "recommended.json", R"({"detector.holdOnMs": 1500, "overlay.message": "Quiet, please"})");
    const auto s = makeLayeredSettings();
    EXPECT_EQ(s->overlayMessage(), QStringLiteral("Quiet, please"));
    s->setHoldOnMs(100);
    s->resetDetectorDefaults();
    EXPECT_EQ(s->holdOnMs(), 1500);
    s->flush();
    EXPECT_FALSE(storedJson().contains("overlay.message"));
}

TEST_F(SettingsLayersTest, AManagedNullLocksAnOptionalSettingAbsent) {
    // The school's way to say "the default microphone, and no other".
    writeSettingsFile(R"({"input.deviceUID": "usb-mic"})");
    // A null in managed.json locks an optional setting to absent, overriding the user's device and
    // ignoring later setters.
    writeSystemFile(0, "managed.json", R"({"input.deviceUID": null})");
    const auto s = makeLayeredSettings();
    EXPECT_EQ(s->inputDeviceUID(), std::nullopt);
    EXPECT_TRUE(s->isLocked("input.deviceUID"));
    s->setInputDeviceUID(QStringLiteral("other"));
    EXPECT_EQ(s->inputDeviceUID(), std::nullopt);
}

TEST_F(SettingsLayersTest, TheFirstFolderWinsKeyByKey) {
    writeSystemFile(0, "managed.json", R"({"detector.thresholdDb": -40})");
    // Folders are merged key by key: the first folder's threshold wins, but a ratio that only the
    // second folder gives still applies and is locked by that second file.
    writeSystemFile(1, "managed.json", R"({"detector.thresholdDb": -10, "detector.ratio": 10})");
    const auto s = makeLayeredSettings();
    EXPECT_EQ(s->thresholdDb(), -40);
    EXPECT_EQ(s->ratio(), 10);
    EXPECT_EQ(s->lockingFile("detector.ratio"), systemFile(1, "managed.json"));
}

TEST_F(SettingsLayersTest, EveryStoredSettingCanBeManaged) {
    // Each setting's own default, managed, reads back locked: no key is left out of the layers.
    nlohmann::json managed = nlohmann::json::object();
    // Settings with an empty fallback are skipped. The rest are written in their JSON kind:
    // numbers parsed from the fallback text, flags true only for "true", and everything else as a
    // string.
    for (const SettingDescription& setting : SettingsCatalog::all()) {
        if (setting.fallback.empty()) continue;
        if (setting.kind == SettingKind::number || setting.kind == SettingKind::integer)
            managed[std::string(setting.key)] = nlohmann::json::parse(setting.fallback);
        else if (setting.kind == SettingKind::flag)
            managed[std::string(setting.key)] = setting.fallback == "true";
        else
            managed[std::string(setting.key)] = setting.fallback;
    }
    writeSystemFile(0, "managed.json", managed.dump());
    const auto s = makeLayeredSettings();
    for (const auto& [key, value] : managed.items()) EXPECT_TRUE(s->isLocked(key)) << key;
    // An empty log shows that every default was accepted as valid for its kind and range.
    EXPECT_EQ(log(), QString());
}

TEST_F(SettingsLayersTest, RelativeFoldersAndAnEmptyVariableAreNotRead) {
    // The list holds a relative entry and an empty one between the colons; only the absolute
    // folder is searched.
    qputenv("XDG_CONFIG_DIRS", "relative/xdg::" + systemDir(0).toUtf8());
    EXPECT_EQ(SettingsLayer::systemFiles(QStringLiteral("managed.json")), QStringList{systemFile(0, "managed.json")});
    // An empty variable falls back to /etc/xdg, the XDG base-directory default.
    qputenv("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(SettingsLayer::systemFiles(QStringLiteral("managed.json")),
              QStringList{QStringLiteral("/etc/xdg/HushNow/managed.json")});
}

}  // namespace
}  // namespace hushnow
