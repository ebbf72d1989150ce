/*
 * Checks how NetworkFilesystem tells network storage from local storage. A table of statfs type
 * numbers, each marked network or not, runs through isNetworkType. A fixture over a temporary XDG
 * home then checks that a path not yet on disk takes the type of its nearest existing folder, and
 * that holds agrees with isNetworkType for that type.
 */
#include "app/history/NetworkFilesystem.h"
#include "tests/support/TemporaryXdgHome.h"

#include <gtest/gtest.h>

namespace hushnow {
namespace {

// One row of the parameter table: name becomes the test's suffix, type is passed to isNetworkType,
// and network is the answer expected back.
struct FilesystemType {
    const char* name;
    unsigned long type;
    bool network;
};

class NetworkFilesystemTypeTest : public ::testing::TestWithParam<FilesystemType> {};

TEST_P(NetworkFilesystemTypeTest, ToldByItsStatfsType) {
    EXPECT_EQ(NetworkFilesystem::isNetworkType(GetParam().type), GetParam().network);
}

// Each row runs as its own test, named by the lambda after the row's name, so a failure shows
// which type number was misjudged.
INSTANTIATE_TEST_SUITE_P(
    Types, NetworkFilesystemTypeTest,
    ::testing::Values(FilesystemType{"Nfs", 0x6969, true}, FilesystemType{"Smb", 0x517B, true},
                      FilesystemType{"Cifs", 0xFF534D42, true},
                      // f_type is a signed long: CIFS's number comes sign-extended.
                      FilesystemType{"CifsSignExtended", 0xFFFFFFFFFF534D42UL, true},
                      FilesystemType{"Smb3", 0xFE534D42, true}, FilesystemType{"Fuse", 0x65735546, true},
                      FilesystemType{"Afs", 0x6B414653, true}, FilesystemType{"NineP", 0x01021997, true},
                      FilesystemType{"Ext4", 0xEF53, false}, FilesystemType{"Btrfs", 0x9123683E, false},
                      FilesystemType{"Xfs", 0x58465342, false}, FilesystemType{"Tmpfs", 0x01021994, false},
                      FilesystemType{"Overlay", 0x794C7630, false}),
    [](const auto& info) { return std::string(info.param.name); });

class NetworkFilesystemPathTest : public TemporaryXdgHome {};

// A history not made yet is judged by the folder it would go in.
TEST_F(NetworkFilesystemPathTest, AFileNotYetMadeIsJudgedByItsNearestFolder) {
    const QString folder = root();
    // The fixture's root exists, so typeOf must answer here; the ASSERT stops the test before the
    // empty optional would be dereferenced on the line after next.
    const std::optional<unsigned long> folderType = NetworkFilesystem::typeOf(folder);
    ASSERT_TRUE(folderType);
    // None of not/made/yet exists, so typeOf has to walk up to the root and report the root's
    // type.
    EXPECT_EQ(NetworkFilesystem::typeOf(filePath("not/made/yet/history.sqlite")), folderType);
    EXPECT_EQ(NetworkFilesystem::holds(filePath("history.sqlite")), NetworkFilesystem::isNetworkType(*folderType));
}

}  // namespace
}  // namespace hushnow
