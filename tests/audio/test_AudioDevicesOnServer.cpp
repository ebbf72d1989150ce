/*
 * Checks AudioDevices against the machine's real audio system, through the overloads that take no
 * service, so it needs a capture device with uid classmic and output devices room and speakers. It
 * asserts that lookup matches the exact uid, not the name or another letter case, and that each
 * device is found only in its own direction.
 */
#include "app/audio/AudioDevices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hushnow {
namespace {

TEST(AudioDevicesOnServer, ListsTheClassroomMicrophoneAndFindsItByItsExactUid) {
    const auto inputs = AudioDevices::inputDevices();
    auto mic = std::find_if(inputs.begin(), inputs.end(), [](const auto& d) { return d.uid == "classmic"; });
    ASSERT_NE(mic, inputs.end());
    EXPECT_EQ(mic->name, "ClassMic");
    EXPECT_EQ(mic->channelCount, 2);

    EXPECT_EQ(AudioDevices::deviceID("classmic"), mic->id);
    EXPECT_EQ(AudioDevices::deviceID("ClassMic"), std::nullopt);
    EXPECT_EQ(AudioDevices::deviceID("CLASSMIC"), std::nullopt);
    EXPECT_EQ(AudioDevices::outputDeviceID("classmic"), std::nullopt);
}

TEST(AudioDevicesOnServer, ListsTheSinksAsOutputsOnly) {
    const auto outputs = AudioDevices::outputDevices();
    for (const char* uid : {"room", "speakers"}) {
        auto sink = std::find_if(outputs.begin(), outputs.end(), [&](const auto& d) { return d.uid == uid; });
        ASSERT_NE(sink, outputs.end()) << uid;
        EXPECT_EQ(sink->channelCount, 2);
        EXPECT_EQ(AudioDevices::outputDeviceID(uid), sink->id);
        EXPECT_EQ(AudioDevices::deviceID(uid), std::nullopt);
    }
}

TEST(AudioDevicesOnServer, ABufferRequestReportsASize) {
    const auto mic = AudioDevices::deviceID("classmic");
    const auto room = AudioDevices::outputDeviceID("room");
    ASSERT_TRUE(mic && room);
    const auto input = AudioDevices::setBufferFrameSize(512, *mic);
    const auto output = AudioDevices::setBufferFrameSize(512, *room);
    ASSERT_TRUE(input);
    ASSERT_TRUE(output);
    EXPECT_GT(*input, 0u);
    EXPECT_GT(*output, 0u);
    // The granted sizes are only printed, because the tests assert no more than that they are
    // positive.
    std::printf("granted for 512 frames: input %u, output %u\n", *input, *output);
}

}  // namespace
}  // namespace hushnow
