/*
 * Checks TrainedProfile. Training compares the per-band powers of a target sound with the room's
 * background and keeps, as weights summing to 1, the bands whose rise in dB stands out. Scoring
 * gives a weighted mean power in dB, and helpers scale the weights for display and label the
 * heaviest band. The second half checks the stored JSON list through decodeProfiles and
 * encodeProfiles. These must round-trip profiles exactly, accept loosely written input and reject
 * the whole list when any element is malformed.
 */
#include "dsp/TrainedProfile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>

namespace hushnow {
namespace {

using std::chrono::system_clock;
using Json = nlohmann::json;

// Gives count bands, each holding the linear power of db decibels, so -60 dB gives 1e-6 per band;
// 32 is the band count training requires.
std::vector<double> powersAtDb(double db, std::size_t count = 32) {
    return std::vector<double>(count, std::pow(10.0, db / 10));
}

// A room at -60 dB in every band, with the given bands raised by the given dB.
std::vector<double> roomWith(std::initializer_list<std::pair<int, double>> rises) {
    auto powers = powersAtDb(-60);
    for (auto [band, db] : rises) powers[static_cast<std::size_t>(band)] = std::pow(10.0, (-60 + db) / 10);
    return powers;
}

std::vector<float> oneHot(int band, std::size_t count = 32) {
    std::vector<float> w(count, 0.0f);
    w[static_cast<std::size_t>(band)] = 1.0f;
    return w;
}

// Weights come out proportional to each kept band's rise in dB, so 20 dB and 4 dB give 20/24 and
// 4/24. A rise below 15 % of the largest is dropped: beside 20 dB the cut is 3 dB, so 2 dB goes
// and 4 dB stays. Rises of 1 dB or less, no rise, a fall, a band count other than 32 or an
// infinite power give no profile.
TEST(TrainedProfile, TrainingKeepsTheBandsThatStoodOutAndNormalises) {
    struct Case {
        const char* what;
        std::vector<double> target, background;
        std::optional<std::vector<float>> weights;
    };
    auto quarterIn10to13 = std::vector<float>(32, 0.0f);
    for (int b = 10; b <= 13; ++b) quarterIn10to13[static_cast<std::size_t>(b)] = 0.25f;
    // A zero background band is floored before conversion to dB; the target's 1e-10 is -100 dB, so
    // the floor sits 40 dB lower, at -140 dB, and band 7 alone is kept.
    auto silentBand7 = powersAtDb(-60);
    silentBand7[7] = 0;
    auto quietTargetInBand7 = powersAtDb(-60);
    quietTargetInBand7[7] = 1e-10;  // 40 dB over the floored silence
    auto infiniteTarget = powersAtDb(-60);
    infiniteTarget[3] = std::numeric_limits<double>::infinity();

    const Case cases[] = {
        {"10 dB in bands 10-13", roomWith({{10, 10}, {11, 10}, {12, 10}, {13, 10}}), powersAtDb(-60), quarterIn10to13},
        {"1 dB everywhere", powersAtDb(-59), powersAtDb(-60), std::nullopt},
        {"half a dB in one band", roomWith({{4, 0.5}}), powersAtDb(-60), std::nullopt},
        {"same as the room", powersAtDb(-60), powersAtDb(-60), std::nullopt},
        {"quieter than the room", powersAtDb(-70), powersAtDb(-60), std::nullopt},
        {"small rise dropped", roomWith({{5, 20}, {20, 2}}), powersAtDb(-60), oneHot(5)},
        {"rise over 15 % of the strongest kept", roomWith({{5, 20}, {20, 4}}), powersAtDb(-60),
         [] {
             auto w = std::vector<float>(32, 0.0f);
             w[5] = 20.0f / 24;
             w[20] = 4.0f / 24;
             return w;
         }()},
        {"31 target bands", powersAtDb(-50, 31), powersAtDb(-60), std::nullopt},
        {"31 background bands", powersAtDb(-50), powersAtDb(-60, 31), std::nullopt},
        {"silent background band", quietTargetInBand7, silentBand7, oneHot(7)},
        {"infinite target power", infiniteTarget, powersAtDb(-60), std::nullopt},
    };
    // Where a profile is expected it must hold 32 weights within 1e-5 of the case's; otherwise
    // train must return nullopt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto profile = TrainedProfile::train("Talking", c.target, c.background);
        ASSERT_EQ(profile.has_value(), c.weights.has_value());
        if (!profile) continue;
        ASSERT_EQ(profile->weights.size(), 32u);
        for (std::size_t i = 0; i < 32; ++i) EXPECT_NEAR(profile->weights[i], (*c.weights)[i], 1e-5) << i;
    }
}

// Training the same input twice must still give different ids. Each profile starts enabled, with
// no recording file and a createdAt between the clock readings around the call.
TEST(TrainedProfile, TrainedProfileIsNewEnabledAndWithoutRecording) {
    const auto before = system_clock::now();
    const auto a = TrainedProfile::train("Laughter", roomWith({{10, 10}}), powersAtDb(-60));
    const auto b = TrainedProfile::train("Laughter", roomWith({{10, 10}}), powersAtDb(-60));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "Laughter");
    EXPECT_TRUE(a->isEnabled);
    EXPECT_FALSE(a->recordingFilename);
    EXPECT_NE(a->id, b->id);
    // The high nibble of byte 6 is the UUID version, here 4.
    EXPECT_EQ(a->id.bytes[6] >> 4, 4);
    // The lower bound is floored to microseconds, allowing for createdAt being cut to that
    // precision.
    EXPECT_GE(a->createdAt, std::chrono::floor<std::chrono::microseconds>(before));
    EXPECT_LE(a->createdAt, system_clock::now());
    // Only band 10 was raised, so it carries all the weight and the label is its centre.
    EXPECT_EQ(a->dominantBandLabel(), "179 Hz");
}

// Score is the weighted mean of linear powers, in dB. A weighted power of zero gives the -140 dB
// floor, while a power count unlike the weight count gives -120. Two empty vectors count as
// matching.
TEST(TrainedProfile, ScoreIsTheWeightedMeanPowerInDb) {
    TrainedProfile voice;
    voice.weights = std::vector<float>(32, 0.0f);
    for (int b = 10; b <= 13; ++b) voice.weights[static_cast<std::size_t>(b)] = 0.25f;
    TrainedProfile empty;

    struct Case {
        const char* what;
        const TrainedProfile& profile;
        std::vector<double> powers;
        double db;
    };
    // Four bands at -30 dB (1e-3) weighted 0.25 each sum to 1e-3, which is -30 dB.
    const Case cases[] = {
        {"matching bands", voice, roomWith({{10, 30}, {11, 30}, {12, 30}, {13, 30}}), -30},
        {"power outside the profile only", voice,
         [] {
             auto p = powersAtDb(-20);
             for (int b = 10; b <= 13; ++b) p[b] = 0;
             return p;
         }(),
         -140},
        {"31 powers", voice, powersAtDb(-20, 31), -120},
        {"33 powers", voice, powersAtDb(-20, 33), -120},
        {"empty against empty", empty, {}, -140},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.profile.score(c.powers), c.db, 1e-3) << c.what;
        // The pointer-and-length overload must agree with the vector one, the empty case included.
        EXPECT_EQ(c.profile.score(c.powers.data(), c.powers.size()), c.profile.score(c.powers)) << c.what;
    }
}

// Weights are divided by the largest when it is positive, so 0.5 becomes 1 and 0.2 becomes 0.4.
// All zeros, an empty list and all-negative weights come back unchanged.
TEST(TrainedProfile, DisplayWeightsScaleTheLargestToOne) {
    struct Case {
        std::vector<float> weights, display;
    };
    for (const Case& c : {Case{{0, 0.2f, 0.5f, 0.3f}, {0, 0.4f, 1, 0.6f}}, Case{{0, 0, 0}, {0, 0, 0}}, Case{{}, {}},
                          Case{{-1, -2}, {-1, -2}}, Case{{0.25f}, {1}}}) {
        TrainedProfile p;
        p.weights = c.weights;
        const auto display = p.displayWeights();
        ASSERT_EQ(display.size(), c.display.size());
        for (std::size_t i = 0; i < display.size(); ++i) EXPECT_FLOAT_EQ(display[i], c.display[i]) << i;
    }
}

// The label is the centre of the band with the largest weight: whole hertz for band 18 (954 Hz)
// but kHz with one decimal for band 19. On a tie the lower band wins, band 3 over 25. No weights,
// or a heaviest band past the 32 known ones, gives "--".
TEST(TrainedProfile, DominantBandLabelNamesTheHeaviestBandsCentre) {
    auto tie = std::vector<float>(32, 0.0f);
    tie[3] = tie[25] = 0.5f;
    struct Case {
        std::vector<float> weights;
        const char* label;
    };
    for (const Case& c :
         {Case{{}, "--"}, Case{oneHot(10), "179 Hz"}, Case{oneHot(0), "22 Hz"}, Case{oneHot(18), "954 Hz"},
          Case{oneHot(19), "1.2 kHz"}, Case{oneHot(31), "14.4 kHz"}, Case{tie, "42 Hz"}, Case{oneHot(35, 40), "--"}}) {
        TrainedProfile p;
        p.weights = c.weights;
        EXPECT_EQ(p.dominantBandLabel(), c.label);
    }
}

// ---- Stored form ------------------------------------------------------------

system_clock::time_point referencePlus(double seconds) {
    // Builds the time point that a stored createdAt of seconds stands for, rounded to microseconds
    // as decoding does.
    return system_clock::time_point(std::chrono::seconds(978307200)) +
           std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds));
}

// Written by hand the way another writer might: keys in any order, a lower-case
// id, integer numbers, an extra key and a null recording.
constexpr const char* handWritten = R"([
  {
    "name": "Talking",
    "id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f",
    "createdAt": 700000000.25,
    "isEnabled": true,
    "weights": [0, 0.5, 0.25, 0.25],
    "recordingFilename": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.caf",
    "colour": "blue"
  },
  {"isEnabled": false, "weights": [1, 0], "id": "00000000-0000-4000-8000-000000000001",
   "name": "Laughing \u00e9", "createdAt": 0},
  {"id": "00000000-0000-4000-8000-000000000002", "name": "", "weights": [], "createdAt": -86400,
   "isEnabled": true, "recordingFilename": null}
])";

TEST(TrainedProfileStoredForm, ReadsAHandWrittenFile) {
    const auto profiles = decodeProfiles(handWritten);
    ASSERT_TRUE(profiles);
    ASSERT_EQ(profiles->size(), 3u);

    const TrainedProfile& talking = (*profiles)[0];
    EXPECT_EQ(talking.id.toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(talking.name, "Talking");
    EXPECT_EQ(talking.weights, (std::vector<float>{0, 0.5f, 0.25f, 0.25f}));
    EXPECT_EQ(talking.createdAt, referencePlus(700000000.25));
    EXPECT_TRUE(talking.isEnabled);
    EXPECT_EQ(talking.recordingFilename, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.caf");

    const TrainedProfile& laughing = (*profiles)[1];
    EXPECT_EQ(laughing.name, "Laughing \xc3\xa9");
    EXPECT_EQ(laughing.weights, (std::vector<float>{1, 0}));
    EXPECT_EQ(laughing.createdAt, referencePlus(0));
    EXPECT_FALSE(laughing.isEnabled);
    EXPECT_FALSE(laughing.recordingFilename);

    EXPECT_EQ((*profiles)[2].createdAt, referencePlus(-86400));
    EXPECT_FALSE((*profiles)[2].recordingFilename);
    EXPECT_TRUE((*profiles)[2].weights.empty());
}

// Output is compact with keys in alphabetical order, and recordingFilename is left out when empty.
// Float weights print in their shortest form, 0.1 not a widened double, and an empty list encodes
// as [].
TEST(TrainedProfileStoredForm, WritesCompactJsonWithTheCanonicalFields) {
    TrainedProfile p{*Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"),
                     "Talking",
                     {0.1f, 0.9f},
                     referencePlus(1.5),
                     true,
                     std::nullopt};
    EXPECT_EQ(encodeProfiles({p}), R"([{"createdAt":1.5,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isEnabled":true,)"
                                   R"("name":"Talking","weights":[0.1,0.9]}])");
    p.recordingFilename = "clip.caf";
    EXPECT_NE(encodeProfiles({p}).find(R"("recordingFilename":"clip.caf")"), std::string::npos);
    EXPECT_EQ(encodeProfiles({}), "[]");
}

// Timestamps far before and after the reference point, at microsecond detail, and float weights
// must decode equal to what was encoded.
TEST(TrainedProfileStoredForm, RoundTripsToEqualProfiles) {
    auto trained = TrainedProfile::train("Talking", roomWith({{3, 12}, {9, 7}, {27, 9.5}}), powersAtDb(-60));
    ASSERT_TRUE(trained);
    trained->recordingFilename = trained->id.toString() + ".caf";
    TrainedProfile old{Uuid::random(), "Before 2001", {0.3f, 0.7f}, referencePlus(-123456789.654321),
                       false,          std::nullopt};
    TrainedProfile future{Uuid::random(), "Far ahead", {1.0f / 3, 2.0f / 3}, referencePlus(3999999999.999999),
                          true,           "x.caf"};

    const std::vector<TrainedProfile> profiles{*trained, old, future};
    const auto decoded = decodeProfiles(encodeProfiles(profiles));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, profiles);
}

// A name with an invalid UTF-8 byte must not throw on encoding; the byte comes back as the
// replacement character EF BF BD.
TEST(TrainedProfileStoredForm, NamesThatAreNotUtf8AreWrittenNotThrown) {
    TrainedProfile p{Uuid::random(), "Bad \xff name", {1.0f}, referencePlus(0), true, std::nullopt};
    std::string text;
    ASSERT_NO_THROW(text = encodeProfiles({p}));
    const auto decoded = decodeProfiles(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0].name, "Bad \xef\xbf\xbd name");
}

// Decoding is all or nothing, so one spoiled element beside a good one makes the list unreadable.
// The unspoiled pair is checked first, so each failure comes from the spoiling. A weight over
// float range, a numeric isEnabled and a non-string recordingFilename all count as mistyped.
TEST(TrainedProfileStoredForm, AnyMissingOrMistypedRequiredKeyMakesTheListUnreadable) {
    const Json valid = {{"id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                        {"name", "Talking"},
                        {"weights", {0.5, 0.5}},
                        {"createdAt", 1.0},
                        {"isEnabled", true}};
    ASSERT_TRUE(decodeProfiles(Json::array({valid, valid}).dump()));

    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"no id", [](Json& j) { j.erase("id"); }},
        {"no name", [](Json& j) { j.erase("name"); }},
        {"no weights", [](Json& j) { j.erase("weights"); }},
        {"no createdAt", [](Json& j) { j.erase("createdAt"); }},
        {"no isEnabled", [](Json& j) { j.erase("isEnabled"); }},
        {"id a number", [](Json& j) { j["id"] = 7; }},
        {"id not a UUID", [](Json& j) { j["id"] = "E621E1F8-C36C-495A-93FC-0C247A3E6E5"; }},
        {"name null", [](Json& j) { j["name"] = nullptr; }},
        {"weights a string", [](Json& j) { j["weights"] = "0.5,0.5"; }},
        {"weight a string", [](Json& j) { j["weights"][1] = "0.5"; }},
        {"weight null", [](Json& j) { j["weights"][0] = nullptr; }},
        {"weight too large for a float", [](Json& j) { j["weights"][0] = 1e300; }},
        {"createdAt a string", [](Json& j) { j["createdAt"] = "2024-01-01T00:00:00Z"; }},
        {"isEnabled a number", [](Json& j) { j["isEnabled"] = 1; }},
        {"recordingFilename a number", [](Json& j) { j["recordingFilename"] = 5; }},
    };
    for (const Case& c : cases) {
        Json spoiled = valid;
        c.spoil(spoiled);
        EXPECT_FALSE(decodeProfiles(Json::array({valid, spoiled}).dump())) << c.what;
    }
}

// Only a top-level array of complete profile objects is readable; an empty array with surrounding
// spaces gives an empty list.
TEST(TrainedProfileStoredForm, TextThatIsNotAListOfObjectsIsUnreadable) {
    for (const char* text : {"", "not json", "[", "{}", R"({"profiles": []})", "[1]", "[[]]", "null", "[{}]"})
        EXPECT_FALSE(decodeProfiles(text)) << text;
    const auto empty = decodeProfiles(" [ ] ");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// A createdAt past the clock's reach, either sign, is still accepted, but converting back must
// give a finite value within 8e9 seconds.
TEST(TrainedProfileStoredForm, ExtremeTimestampsAreHeldWithinTheClocksRange) {
    for (const char* createdAt : {"1e300", "-1e300", "9.3e9"}) {
        const std::string text = std::string(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"x",)") +
                                 R"("weights":[1],"isEnabled":true,"createdAt":)" + createdAt + "}]";
        const auto profiles = decodeProfiles(text);
        ASSERT_TRUE(profiles) << createdAt;
        const double back = secondsSinceReferenceDate((*profiles)[0].createdAt);
        EXPECT_TRUE(std::isfinite(back));
        EXPECT_LE(std::fabs(back), 8e9) << createdAt;
    }
}

}  // namespace
}  // namespace hushnow
