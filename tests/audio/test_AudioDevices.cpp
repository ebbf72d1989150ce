/*
 * Tests AudioDevices' listing, uid lookup and buffer-size requests against a
 * FakeAudioDeviceService whose records each test sets, as id, uid, name, input channels and output
 * channels. A device is listed in a direction only when it has channels there. A record without a
 * uid is never listed, and one without a name appears under a placeholder for its direction.
 * AudioInputDevice's equality and hash are checked over all of its fields.
 */
#include "app/audio/AudioDevices.h"
#include "doubles/FakeAudioDeviceService.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace hushnow {
namespace {

using test::FakeAudioDeviceService;

// A machine with a bit of everything.
class AudioDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.records = {
            {11, "usb-mic", "USB Mic", 1, 0},
            {12, "speakers", "Speakers", 0, 2},
            {13, "headset", "Headset", 1, 2},
            {14, std::nullopt, "No Identity", 2, 2},  // never listed, though named
            {15, "nameless", std::nullopt, 4, 6},
            {16, "silent", "Silent", 0, 0},
        };
    }
    FakeAudioDeviceService service;
};

TEST_F(AudioDevicesTest, ListsEachDirectionInOrderWithItsChannelCount) {
    // Record 14 has channels both ways but no uid, and 16 has no channels at all, so neither is
    // listed; 15 shows 4 channels as an input and 6 as an output.
    EXPECT_EQ(AudioDevices::inputDevices(service),
              (std::vector<AudioInputDevice>{
                  {11, "usb-mic", "USB Mic", 1}, {13, "headset", "Headset", 1}, {15, "nameless", "Unknown Input", 4}}));
    EXPECT_EQ(
        AudioDevices::outputDevices(service),
        (std::vector<AudioInputDevice>{
            {12, "speakers", "Speakers", 2}, {13, "headset", "Headset", 2}, {15, "nameless", "Unknown Output", 6}}));
}

TEST_F(AudioDevicesTest, FindsIdsByExactUidInTheRightDirection) {
    struct Case {
        const char* uid;
        std::optional<std::uint32_t> input;
        std::optional<std::uint32_t> output;
    };
    // Each uid is looked up in both directions, so a device with channels only one way must find
    // nothing the other way.
    const Case cases[] = {
        {"usb-mic", 11, std::nullopt},
        {"USB-MIC", std::nullopt, std::nullopt},  // letter case matters
        {"speakers", std::nullopt, 12},           // output only
        {"headset", 13, 13},
        {"nameless", 15, 15},
        {"", std::nullopt, std::nullopt},
        {"silent", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AudioDevices::deviceID(c.uid, service), c.input) << c.uid;
        EXPECT_EQ(AudioDevices::outputDeviceID(c.uid, service), c.output) << c.uid;
    }
}

TEST_F(AudioDevicesTest, AsksTheServiceAfreshEveryTime) {
    AudioDevices::inputDevices(service);
    service.records.push_back({17, "new-mic", "New Mic", 2, 0});
    EXPECT_EQ(AudioDevices::deviceID("new-mic", service), 17u);
    service.records.clear();
    EXPECT_TRUE(AudioDevices::inputDevices(service).empty());
    EXPECT_EQ(AudioDevices::deviceID("new-mic", service), std::nullopt);
    // Four queries, one for each call above, so no call reuses an earlier answer.
    EXPECT_EQ(service.deviceQueries, 4);
}

TEST_F(AudioDevicesTest, BufferRequestsReportWhatTheDeviceGranted) {
    service.grantedFrames[11] = 1024;  // settles on more than asked
    EXPECT_EQ(AudioDevices::setBufferFrameSize(512, 11, service), 1024u);
    EXPECT_EQ(AudioDevices::setBufferFrameSize(512, 12, service), std::nullopt);  // refuses
    // Requests are kept as (frames, device) pairs in call order, and the refused one is kept too.
    EXPECT_EQ(service.bufferRequests, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{512, 11}, {512, 12}}));
}

TEST(AudioInputDevice, IsEqualAndHashedOverAllFields) {
    const AudioInputDevice a{1, "uid", "Name", 2};
    // The second element equals a and merges with it, while a different channel count or id keeps
    // the other two apart, which leaves 3.
    std::unordered_set<AudioInputDevice> set{a, {1, "uid", "Name", 2}, {1, "uid", "Name", 1}, {2, "uid", "Name", 2}};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(a), 1u);
    EXPECT_NE(a, (AudioInputDevice{1, "uid", "Other", 2}));
}

}  // namespace
}  // namespace hushnow
