/*
 * Tests ProfileStore, which holds a list of trained profiles in memory and saves it as
 * profiles.json in the application support folder. Recordings live in a recordings subfolder. The
 * profile helper builds a 32-band profile with a fresh random id, so two profiles with the same
 * name are still distinct. The tests follow each change through the profilesChanged signal and the
 * saved file. They cover unknown and duplicated ids, undecodable and unwritable files, recording
 * names that leave the folder, and the weights combined over enabled profiles.
 */
#include "app/platform/AppPaths.h"
#include "app/settings/ProfileStore.h"
#include "tests/support/TemporaryXdgHome.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace hushnow {
namespace {

// By default the weights are equal and sum to 1, the profile is enabled, it has no recording, and
// createdAt is a fixed instant.
TrainedProfile profile(std::string name, std::vector<float> weights = std::vector<float>(32, 1.0f / 32),
                       bool enabled = true, std::optional<std::string> recording = std::nullopt) {
    TrainedProfile p;
    p.id = Uuid::random();
    p.name = std::move(name);
    p.weights = std::move(weights);
    p.createdAt = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    p.isEnabled = enabled;
    p.recordingFilename = std::move(recording);
    return p;
}

// One weight in one band, zeros elsewhere.
std::vector<float> peak(std::size_t band, float weight) {
    std::vector<float> w(32, 0.0f);
    w[band] = weight;
    return w;
}

class ProfileStoreTest : public TemporaryXdgHome {
protected:
    QString folder() const { return AppPaths::applicationSupport(); }
    QString profilesFile() const { return folder() + "/profiles.json"; }

    // A missing or undecodable file reads as an empty list.
    std::vector<TrainedProfile> storedProfiles() const {
        return decodeProfiles(readFile(profilesFile()).toStdString()).value_or(std::vector<TrainedProfile>{});
    }

    // Places a small file with the given name in the store's recordings folder, so recordingURL
    // can find it.
    void writeRecording(const ProfileStore& store, const std::string& name) const {
        writeFile(store.recordingsFolder() + "/" + QString::fromStdString(name), "caf");
    }
};

// Constructing the store creates both folders, but the profiles file is written only on the first
// change.
TEST_F(ProfileStoreTest, FirstLaunchMakesTheFoldersButNoFile) {
    ProfileStore store;
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_TRUE(QFileInfo(folder() + "/recordings").isDir());
    EXPECT_EQ(store.recordingsFolder(), folder() + "/recordings");
    EXPECT_EQ(store.url(), profilesFile());
    EXPECT_TRUE(store.profiles().empty());
    EXPECT_FALSE(QFile::exists(profilesFile()));
}

TEST_F(ProfileStoreTest, EveryChangeIsAnnouncedWithTheNewListThenSaved) {
    ProfileStore store;
    std::vector<std::vector<std::string>> announced;
    // Reading store.profiles() inside the handler checks that the new list is already in place
    // when the signal is emitted.
    QObject::connect(&store, &ProfileStore::profilesChanged, [&](const std::vector<TrainedProfile>& list) {
        EXPECT_EQ(list, store.profiles());  // the store already holds what it announces
        std::vector<std::string> names;
        for (const auto& p : list) names.push_back(p.name + (p.isEnabled ? "" : " (off)"));
        announced.push_back(names);
    });

    const TrainedProfile talking = profile("Talking");
    const TrainedProfile laughing = profile("Laughing");
    store.add(talking);
    store.add(laughing);
    store.setEnabled(false, talking);
    // An empty name is accepted as it is; the fourth announcement shows Laughing stored as "".
    store.rename(laughing, "");
    store.remove(talking);

    // Five changes give five announcements, each carrying the whole list at that moment.
    EXPECT_EQ(announced, (std::vector<std::vector<std::string>>{
                             {"Talking"},
                             {"Talking", "Laughing"},
                             {"Talking (off)", "Laughing"},
                             {"Talking (off)", ""},
                             {""},
                         }));
    // The file matches memory after the last change, and only Laughing's id remains.
    EXPECT_EQ(storedProfiles(), store.profiles());
    ASSERT_EQ(store.profiles().size(), 1u);
    EXPECT_EQ(store.profiles()[0].id, laughing.id);
}

// setEnabled and rename with an id not in the list neither emit profilesChanged nor rewrite the
// file.
TEST_F(ProfileStoreTest, ChangesToAnUnknownProfileDoNothing) {
    ProfileStore store;
    store.add(profile("Talking"));
    const QByteArray before = readFile(profilesFile());
    int announcements = 0;
    QObject::connect(&store, &ProfileStore::profilesChanged, [&] { ++announcements; });

    const TrainedProfile stranger = profile("Stranger");
    store.setEnabled(false, stranger);
    store.rename(stranger, "Other");
    EXPECT_EQ(announcements, 0);
    EXPECT_EQ(readFile(profilesFile()), before);
    EXPECT_EQ(store.profiles()[0].name, "Talking");
    EXPECT_TRUE(store.profiles()[0].isEnabled);
}

// Indexes 0 and 2 share twin's id. setEnabled and rename change only index 0, and the new name is
// stored untrimmed.
TEST_F(ProfileStoreTest, SetEnabledAndRenameTouchOnlyTheFirstWithTheIdButRemoveTakesAll) {
    ProfileStore store;
    const TrainedProfile twin = profile("Twin");
    store.setProfiles({twin, profile("Other"), twin});
    store.setEnabled(false, twin);
    store.rename(twin, "  First twin ");
    EXPECT_FALSE(store.profiles()[0].isEnabled);
    EXPECT_EQ(store.profiles()[0].name, "  First twin ");
    EXPECT_TRUE(store.profiles()[2].isEnabled);
    EXPECT_EQ(store.profiles()[2].name, "Twin");

    // Passing a reference into the store's own list still removes both entries with that id,
    // leaving only Other.
    store.remove(store.profiles()[2]);  // an element of the list itself
    ASSERT_EQ(store.profiles().size(), 1u);
    EXPECT_EQ(store.profiles()[0].name, "Other");
    EXPECT_EQ(storedProfiles(), store.profiles());
}

// An indented file is decoded, and the store rewrites it in encodeProfiles' compact form on load,
// before any change is made.
TEST_F(ProfileStoreTest, LoadsAndRewritesTheFileInTheCurrentForm) {
    const std::vector<TrainedProfile> saved = {profile("Talking"), profile("Laughing", peak(3, 1), false)};
    // Spread out, as another writer might leave it.
    writeFile(profilesFile(), QByteArray::fromStdString(nlohmann::json::parse(encodeProfiles(saved)).dump(4)));

    ProfileStore store;
    EXPECT_EQ(store.profiles(), saved);
    EXPECT_EQ(readFile(profilesFile()).toStdString(), encodeProfiles(saved));
}

TEST_F(ProfileStoreTest, UndecodableFileIsLeftAloneUntilTheFirstChange) {
    // Each content is read as no profiles and left untouched until the first add. The add then
    // moves it to profiles.json.unreadable and writes the new list.
    const QByteArray files[] = {
        "this is not json",
        R"([{"id":"6F1B3C9E-1D2A-4E5F-8A7B-9C0D1E2F3A4B","name":"x","weights":[],"createdAt":0}])",
        "{}",
    };
    for (const QByteArray& content : files) {
        SCOPED_TRACE(content.toStdString());
        // Clearing the previous round's copy means the final check sees only this round's content.
        QFile::remove(profilesFile() + ".unreadable");
        writeFile(profilesFile(), content);

        ProfileStore store;
        EXPECT_TRUE(store.profiles().empty());
        EXPECT_EQ(readFile(profilesFile()), content);

        const TrainedProfile talking = profile("Talking");
        store.add(talking);
        EXPECT_EQ(storedProfiles(), std::vector<TrainedProfile>{talking});
        EXPECT_EQ(readFile(profilesFile() + ".unreadable"), content);  // not destroyed, kept aside
    }
}

// A plain file blocks the folder path, so nothing can be saved, yet the added profile is kept in
// memory.
TEST_F(ProfileStoreTest, UnwritableFolderKeepsTheChangeInMemory) {
    writeFile(root() + "/not-a-folder", "x");
    ProfileStore store(root() + "/not-a-folder/HushNow");
    store.add(profile("Talking"));
    EXPECT_EQ(store.profiles().size(), 1u);
    EXPECT_FALSE(store.recordingURL(store.profiles()[0]));
}

// recordingURL gives a path only when the profile names a recording and that file exists in the
// recordings folder. remove deletes the recording if it is there and carries on if it is not.
TEST_F(ProfileStoreTest, RemoveDeletesTheRecordingAndToleratesItsAbsence) {
    ProfileStore store;
    const TrainedProfile withFile = profile("With file", peak(0, 1), true, "AAA.caf");
    const TrainedProfile lostFile = profile("Lost file", peak(0, 1), true, "BBB.caf");
    store.setProfiles({withFile, lostFile});
    writeRecording(store, "AAA.caf");

    EXPECT_EQ(store.recordingURL(withFile), store.recordingsFolder() + "/AAA.caf");
    EXPECT_EQ(store.recordingURL(lostFile), std::nullopt);
    EXPECT_EQ(store.recordingURL(profile("No recording")), std::nullopt);

    store.remove(withFile);
    EXPECT_FALSE(QFile::exists(store.recordingsFolder() + "/AAA.caf"));
    store.remove(lostFile);
    EXPECT_TRUE(store.profiles().empty());
    EXPECT_TRUE(storedProfiles().empty());
    // An empty list is still written, as [].
    EXPECT_EQ(readFile(profilesFile()), "[]");
}

// Names with .., an empty name, . or .., and an absolute path all give no recording path. Removing
// such a profile deletes neither file written here.
TEST_F(ProfileStoreTest, RecordingNamesThatLeaveTheFolderAreNotFollowed) {
    ProfileStore store;
    writeFile(folder() + "/victim.caf", "keep me");
    writeFile(root() + "/outside.caf", "keep me too");
    // Each name is added and then removed, so the list is empty again for the next round.
    for (const std::string name : {"../victim.caf", "../../outside.caf", "", ".", ".."}) {
        SCOPED_TRACE(name);
        const TrainedProfile sneaky = profile("Sneaky", peak(0, 1), true, name);
        store.add(sneaky);
        EXPECT_EQ(store.recordingURL(sneaky), std::nullopt);
        store.remove(sneaky);
        EXPECT_TRUE(store.profiles().empty());
    }
    const TrainedProfile absolute = profile("Absolute", peak(0, 1), true, (root() + "/outside.caf").toStdString());
    store.add(absolute);
    EXPECT_EQ(store.recordingURL(absolute), std::nullopt);
    store.remove(absolute);
    EXPECT_EQ(readFile(folder() + "/victim.caf"), "keep me");
    EXPECT_EQ(readFile(root() + "/outside.caf"), "keep me too");
}

// enabledProfiles filters without reordering: with B disabled, A and C remain in their order.
TEST_F(ProfileStoreTest, EnabledProfilesKeepTheirOrder) {
    ProfileStore store;
    store.setProfiles({profile("A"), profile("B", peak(1, 1), false), profile("C")});
    std::vector<std::string> names;
    for (const auto& p : store.enabledProfiles()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
    store.setEnabled(false, store.profiles()[0]);
    store.setEnabled(false, store.profiles()[2]);
    EXPECT_TRUE(store.enabledProfiles().empty());
}

// combinedWeights takes the largest weight in each band over enabled profiles that have exactly 32
// weights, then divides by the overall largest. Example: 0.5 in band 4 and 0.25 in band 20 become
// 1.0 and 0.5. With mixed, band 20 is max(0.1, 0.25) = 0.25, giving the same result. No usable
// profile, or all zeros, gives no value rather than a division by zero.
TEST_F(ProfileStoreTest, CombinedWeightsTakeTheBandwiseLargestScaledToOne) {
    struct Case {
        const char* name;
        std::vector<TrainedProfile> profiles;
        std::optional<std::vector<float>> expected;
    };
    std::vector<float> bothPeaks(32, 0.0f);
    bothPeaks[4] = 1.0f;
    bothPeaks[20] = 0.5f;
    std::vector<float> mixed = peak(4, 0.5f);
    mixed[20] = 0.1f;
    std::vector<float> mixedCombined = bothPeaks;
    const std::vector<Case> cases = {
        {"two peaks in different bands", {profile("a", peak(4, 0.5f)), profile("b", peak(20, 0.25f))}, bothPeaks},
        {"largest per band wins", {profile("a", mixed), profile("b", peak(20, 0.25f))}, mixedCombined},
        {"disabled profiles take no part",
         {profile("a", peak(4, 0.5f)), profile("b", peak(20, 0.25f)), profile("c", peak(9, 5.0f), false)},
         bothPeaks},
        {"wrong lengths are skipped",
         {profile("a", peak(4, 0.5f)), profile("b", peak(20, 0.25f)), profile("c", std::vector<float>(31, 9.0f))},
         bothPeaks},
        {"no profiles", {}, std::nullopt},
        {"none enabled", {profile("a", peak(4, 0.5f), false)}, std::nullopt},
        {"all zero", {profile("a", std::vector<float>(32, 0.0f))}, std::nullopt},
        {"only wrong lengths", {profile("a", std::vector<float>(33, 1.0f)), profile("b", {})}, std::nullopt},
    };
    // One store serves every case, because setProfiles replaces the whole list each time.
    ProfileStore store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.setProfiles(c.profiles);
        EXPECT_EQ(store.combinedWeights(), c.expected);
    }
}

}  // namespace
}  // namespace hushnow
