/*
 * Checks the Uuid value type. Random ids carry version 4 and the RFC variant and don't repeat. The
 * text form is upper-case hex in groups of 8-4-4-4-12 and parses back in either case, while
 * malformed text is rejected. Ordering, equality and hashing agree.
 */
#include "dsp/Uuid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <unordered_set>

namespace hushnow {
namespace {

TEST(Uuid, RandomIdsAreVersionFourWithTheRfcVariantAndDiffer) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 200; ++i) {
        const Uuid id = Uuid::random();
        EXPECT_EQ(id.bytes[6] >> 4, 4);
        // The top two bits of byte 8 are binary 10, the RFC variant.
        EXPECT_EQ(id.bytes[8] >> 6, 2);
        EXPECT_TRUE(seen.insert(id).second) << id.toString();
    }
}

TEST(Uuid, TextIsCanonicalUpperCaseAndReadsBack) {
    Uuid id;
    // Bytes 0x0A, 0x1A through 0xFA make each hex pair show where it was placed.
    for (int i = 0; i < 16; ++i) id.bytes[i] = static_cast<std::uint8_t>(0x10 * i + 0x0a);
    EXPECT_EQ(id.toString(), "0A1A2A3A-4A5A-6A7A-8A9A-AABACADAEAFA");
    EXPECT_EQ(Uuid::fromString(id.toString()), id);

    const Uuid random = Uuid::random();
    EXPECT_EQ(Uuid::fromString(random.toString()), random);
}

TEST(Uuid, ReadsEitherCaseAndRejectsAnythingElse) {
    const auto expected = Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(expected);
    EXPECT_EQ(Uuid::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), expected);
    EXPECT_EQ(Uuid::fromString("e621E1F8-c36C-495a-93Fc-0C247a3E6e5F"), expected);

    // Wrong length, a misplaced or missing dash, a non-hex character, braces, a space and
    // underscores must each fail.
    for (const char* bad : {"", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",
                            "E621E1F8C36C-495A-93FC-0C247A3E6E5F0", "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "{621E1F8-C36C-495A-93FC-0C247A3E6E5}",
                            " 621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8_C36C_495A_93FC_0C247A3E6E5F"})
        EXPECT_FALSE(Uuid::fromString(bad)) << '"' << bad << '"';
}

TEST(Uuid, OrderingAndHashFollowEquality) {
    // Only the last byte differs, so ordering is decided by it.
    const Uuid a = *Uuid::fromString("00000000-0000-0000-0000-000000000001");
    const Uuid b = *Uuid::fromString("00000000-0000-0000-0000-000000000002");
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    const Uuid copy = a;
    EXPECT_EQ(std::hash<Uuid>{}(copy), std::hash<Uuid>{}(a));
}

}  // namespace
}  // namespace hushnow
