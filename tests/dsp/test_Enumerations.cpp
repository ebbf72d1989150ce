/*
 * Tests the shared enumeration helpers: allCases lists an enum's cases in declared order, rawValue
 * and fromRaw convert to and from a string form, and title gives a display name.
 */
#include "dsp/DetectionFilterMode.h"
#include "dsp/DetectorMode.h"
#include "dsp/LevelDisplayMode.h"
#include "dsp/LevelWeighting.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

template <typename E>
void expectRoundTrip() {
    // Every case must survive rawValue, then fromRaw, so no two cases of one enum may share a raw
    // string.
    for (E e : allCases<E>()) EXPECT_EQ(fromRaw<E>(rawValue(e)), e) << rawValue(e);
}

TEST(Enumerations, RawValuesRoundTripInDeclaredOrder) {
    expectRoundTrip<DetectorMode>();
    expectRoundTrip<DetectionFilterMode>();
    expectRoundTrip<LevelWeighting>();
    expectRoundTrip<LevelDisplayMode>();
    EXPECT_EQ(allCases<DetectionFilterMode>().front(), DetectionFilterMode::off);
    EXPECT_EQ(allCases<LevelDisplayMode>().front(), LevelDisplayMode::automatic);
    EXPECT_EQ(rawValue(LevelDisplayMode::automatic), "auto");
    EXPECT_EQ(title(DetectionFilterMode::off), "Full range");
    EXPECT_EQ(title(LevelWeighting::aWeighted), "A-weighting");
}

TEST(Enumerations, UnknownOrWrongCaseRawGivesNoValue) {
    // Matching is exact: wrong letter case, an empty string or a near name yields no value.
    EXPECT_FALSE(fromRaw<DetectorMode>("RMS"));
    EXPECT_FALSE(fromRaw<DetectionFilterMode>(""));
    EXPECT_FALSE(fromRaw<LevelWeighting>("aweighted"));
    EXPECT_FALSE(fromRaw<LevelDisplayMode>("automatic"));
}

}  // namespace
}  // namespace hushnow
