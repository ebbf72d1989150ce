/*
 * Checks how the PulseAudio device service turns the test server's sources and sinks into device
 * records, and how buffer-size requests are granted and remembered. Records are looked up by uid
 * with a small find helper. Ids must be non-zero and unique even though the server numbers sources
 * and sinks separately. BufferSizeRequests keeps the last accepted request for each uid as
 * process-wide state, so the second test clears it at the end.
 */
#include "app/platform/BufferSizeRequests.h"
#include "app/platform/PulseDeviceService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace hushnow {
namespace {

// Returns a pointer into records that is valid only while that vector lives, or nullptr when no
// uid matches.
const AudioDeviceRecord* find(const std::vector<AudioDeviceRecord>& records, const std::string& uid) {
    auto found = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.uid == uid; });
    return found == records.end() ? nullptr : &*found;
}

TEST(PulseDeviceService, ListsSourcesAsInputsAndSinksAsOutputs) {
    PulseDeviceService service;
    const auto records = service.devices();
    ASSERT_EQ(service.lastError(), std::nullopt);

    const AudioDeviceRecord* mic = find(records, "classmic");
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->name, "ClassMic");
    EXPECT_EQ(mic->inputChannels, 2);
    EXPECT_EQ(mic->outputChannels, 0);
    for (const char* sink : {"room", "speakers"}) {
        const AudioDeviceRecord* output = find(records, sink);
        ASSERT_NE(output, nullptr) << sink;
        EXPECT_EQ(output->inputChannels, 0);
        EXPECT_EQ(output->outputChannels, 2);
        EXPECT_TRUE(output->name);
    }
    // The sink's monitor is listed as a record of its own.
    ASSERT_NE(find(records, "room.monitor"), nullptr);

    // The server numbers sources and sinks separately from 0; our ids must
    // still tell every device apart and never be 0.
    std::set<std::uint32_t> ids;
    for (const auto& record : records) {
        EXPECT_NE(record.id, 0u);
        ids.insert(record.id);
    }
    EXPECT_EQ(ids.size(), records.size());

    // The server's default source must come back as classmic's id.
    EXPECT_EQ(service.defaultInputDevice(), mic->id);
}

TEST(PulseDeviceService, BufferRequestsReportTheGrantedSizeAndAreKept) {
    PulseDeviceService service;
    const auto records = service.devices();
    const AudioDeviceRecord* mic = find(records, "classmic");
    const AudioDeviceRecord* room = find(records, "room");
    ASSERT_TRUE(mic && room);

    for (const AudioDeviceRecord* device : {mic, room}) {
        const auto granted = service.setBufferFrameSize(512, device->id);
        // A null optional means the request failed; lastError then gives the reason.
        ASSERT_TRUE(granted) << *device->uid << ": " << service.lastError().value_or("");
        // Whatever the server settles on, it is a real buffer, not silly.
        EXPECT_GE(*granted, 16u) << *device->uid;
        EXPECT_LE(*granted, 48000u) << *device->uid;
        EXPECT_EQ(BufferSizeRequests::requested(*device->uid), 512u);
    }

    // An id of 0, a zero size and a size of 0x4000'0000 frames are each refused with nullopt.
    EXPECT_EQ(service.setBufferFrameSize(512, 0), std::nullopt);
    EXPECT_EQ(service.setBufferFrameSize(0, mic->id), std::nullopt);
    EXPECT_EQ(service.setBufferFrameSize(0x4000'0000, mic->id), std::nullopt);
    EXPECT_EQ(BufferSizeRequests::requested(*mic->uid), 512u);              // a refused request changes nothing
    EXPECT_EQ(service.setBufferFrameSize(512, 0x7000'0000), std::nullopt);  // no such source
    EXPECT_TRUE(service.lastError());
    // Clears the process-wide store so later tests start with no remembered requests.
    BufferSizeRequests::forgetAll();
}

}  // namespace
}  // namespace hushnow
