/*
 * Stops a private PulseAudio test server before connecting, so DeviceWatch with a
 * PulseDeviceWatcher on that address first reports the library's error text. It fills once the
 * server starts and reports an error again, with empty lists, once the server stops.
 */
#include "app/audio/DeviceWatch.h"
#include "app/platform/PulseDeviceWatcher.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <chrono>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using test::PulseTestServer;
using test::TestApplication;

TEST(DeviceWatchServerStart, WithoutAServerGivesItsErrorThenFillsWhenOneStarts) {
    TestApplication::ensure();
    PulseTestServer server("device-watch-start");
    // Stopped before construction so that the first connection attempt fails.
    server.stop();
    DeviceWatch watch(std::make_unique<PulseDeviceWatcher>(server.address()));
    ASSERT_TRUE(TestApplication::waitFor([&] { return watch.serverError().has_value(); }, 10s));
    // The sound library's own words, not an empty list.
    EXPECT_FALSE(watch.serverError()->isEmpty());
    EXPECT_TRUE(watch.inputs().empty());
    EXPECT_FALSE(watch.hasListed());
    // The error text goes to the test log for reading.
    std::printf("without a server: %s\n", qPrintable(*watch.serverError()));

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(TestApplication::waitFor([&] { return watch.input("classmic").has_value(); }, 15s));
    EXPECT_EQ(watch.serverError(), std::nullopt);

    // And when it goes again, the reason comes back.
    server.stop();
    EXPECT_TRUE(TestApplication::waitFor([&] { return watch.serverError().has_value(); }, 15s));
    EXPECT_TRUE(watch.inputs().empty());
}

}  // namespace
}  // namespace hushnow
