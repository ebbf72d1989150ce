/*
 * Exercises DeviceWatch through a fake watcher that the fixture hands to it at construction, so
 * each test can push a device list or a failure and then read what DeviceWatch exposes and which
 * signals it emitted. The tests check three things. First, a server listing is split into inputs
 * and outputs, with sink monitors moved behind the real inputs. Second, each signal fires only for
 * its own kind of change. Third, losing the server clears every list and reports the reason, in a
 * fixed signal order.
 */
#include "app/audio/DeviceWatch.h"
#include "doubles/FakeAudioDeviceWatcher.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hushnow {
namespace {

using test::FakeAudioDeviceWatcher;
using test::sink;
using test::source;

class DeviceWatchTest : public ::testing::Test {
protected:
    DeviceWatchTest() {
        // The raw pointer is taken before the move, since `owned` is empty afterwards. `watch`
        // then owns the fake, so `server` stays valid for the fixture's lifetime.
        auto owned = std::make_unique<FakeAudioDeviceWatcher>();
        server = owned.get();
        watch = std::make_unique<DeviceWatch>(std::move(owned));
    }

    // A machine as PulseAudio lists it: each sink's monitor among the sources.
    static WatchedAudioDevices classroom() {
        // Two real microphones and two sinks, each sink with its monitor, listed in the server's
        // mixed order. The tests depend on positions: devices[1] is usb-mic, whose volume they
        // change and which they erase.
        return {{
                    source(1, "speakers.monitor", "Monitor of Speakers", 2, 1.0, "speakers"),
                    source(2, "usb-mic", "USB Mic", 1, 0.8),
                    source(3, "hdmi.monitor", "Monitor of HDMI", 2, 1.0, "hdmi"),
                    source(4, "headset-mic", "Headset Mic", 1, 1.0),
                    sink(0x80000001, "speakers", "Speakers", 2),
                    sink(0x80000002, "hdmi", "HDMI", 8),
                },
                "usb-mic",
                "speakers"};
    }

    // Non-owning; the fake belongs to `watch`, and the tests use this pointer to drive it.
    FakeAudioDeviceWatcher* server = nullptr;
    std::unique_ptr<DeviceWatch> watch;
};

TEST_F(DeviceWatchTest, ListsRealInputsFirstThenTheOutputsMonitorsMarkedWithTheirOutput) {
    // The DeviceWatch constructor has already started the watcher, but nothing has been listed
    // yet.
    ASSERT_TRUE(server->started);
    EXPECT_FALSE(watch->hasListed());
    QSignalSpy changed(watch.get(), &DeviceWatch::devicesChanged);

    server->list(classroom());

    EXPECT_TRUE(watch->hasListed());
    EXPECT_EQ(changed.count(), 1);
    // The server listed ids 1, 2, 3, 4. The inputs come out as 2, 4 (real microphones, in listed
    // order) and then 1, 3 (monitors, in listed order), each monitor carrying its sink's uid.
    EXPECT_EQ(watch->inputs(), (std::vector<AudioInputDevice>{
                                   {2, "usb-mic", "USB Mic", 1},
                                   {4, "headset-mic", "Headset Mic", 1},
                                   {1, "speakers.monitor", "Monitor of Speakers", 2, "speakers"},
                                   {3, "hdmi.monitor", "Monitor of HDMI", 2, "hdmi"},
                               }));
    EXPECT_EQ(watch->outputs(), (std::vector<AudioInputDevice>{{0x80000001, "speakers", "Speakers", 2},
                                                               {0x80000002, "hdmi", "HDMI", 8}}));
    EXPECT_EQ(watch->defaultInputUid(), "usb-mic");
    EXPECT_EQ(watch->defaultOutputUid(), "speakers");
    EXPECT_EQ(watch->inputVolume("usb-mic"), 0.8);
    EXPECT_EQ(watch->input("hdmi.monitor")->monitorOf, "hdmi");
    // Lookups by uid search only their own list, so a sink's uid finds nothing among the inputs.
    EXPECT_EQ(watch->input("speakers"), std::nullopt);  // an output is no input
    EXPECT_EQ(watch->output("speakers")->channelCount, 2);
}

TEST_F(DeviceWatchTest, AnnouncesOnlyWhatChanged) {
    server->list(classroom());
    QSignalSpy devices(watch.get(), &DeviceWatch::devicesChanged);
    QSignalSpy defaults(watch.get(), &DeviceWatch::defaultDevicesChanged);
    QSignalSpy volumes(watch.get(), &DeviceWatch::inputVolumesChanged);

    // An identical list must emit none of the three signals.
    server->list(classroom());  // the same again: a source changed state, say
    EXPECT_EQ(devices.count() + defaults.count() + volumes.count(), 0);

    auto louder = classroom();
    // Only usb-mic's volume moves, 0.8 to 0.5, so only inputVolumesChanged fires; the device list
    // is unchanged.
    louder.devices[1].inputVolume = 0.5;
    server->list(louder);
    EXPECT_EQ(volumes.count(), 1);
    EXPECT_EQ(devices.count(), 0);
    EXPECT_EQ(watch->inputVolume("usb-mic"), 0.5);

    auto otherDefault = louder;
    otherDefault.defaultInputUid = "headset-mic";
    server->list(otherDefault);
    EXPECT_EQ(defaults.count(), 1);
    EXPECT_EQ(devices.count(), 0);

    auto unplugged = otherDefault;
    // Erasing index 1 removes usb-mic, which changes the device list and drops its volume entry.
    unplugged.devices.erase(unplugged.devices.begin() + 1);  // the USB microphone
    server->list(unplugged);
    EXPECT_EQ(devices.count(), 1);
    EXPECT_EQ(watch->input("usb-mic"), std::nullopt);
    EXPECT_EQ(watch->inputVolume("usb-mic"), std::nullopt);
    // Its name is still known, for a placeholder of the stored choice.
    EXPECT_EQ(watch->lastKnownName("usb-mic"), "USB Mic");
    EXPECT_EQ(watch->lastKnownName("never-seen"), std::nullopt);
}

TEST_F(DeviceWatchTest, WithoutAServerSaysWhyThenFillsWhenOneAnswers) {
    QSignalSpy errors(watch.get(), &DeviceWatch::serverErrorChanged);
    // A failure before any list sets the error but leaves hasListed false and the lists empty.
    server->fail("Connection refused");
    EXPECT_EQ(watch->serverError(), QStringLiteral("Connection refused"));
    EXPECT_FALSE(watch->hasListed());
    EXPECT_TRUE(watch->inputs().empty());
    EXPECT_EQ(errors.count(), 1);

    // A successful list clears the error, which counts as a second serverErrorChanged.
    server->list(classroom());
    EXPECT_EQ(watch->serverError(), std::nullopt);
    EXPECT_TRUE(watch->hasListed());
    EXPECT_EQ(watch->inputs().size(), 4u);
    EXPECT_EQ(errors.count(), 2);

    // The server goes away: the lists empty, with the reason, in the order a view can use.
    std::vector<std::string> order;
    // Each handler records the state it sees. The expected order shows that both the lists and the
    // error are updated before either signal is sent, and serverErrorChanged goes out first.
    QObject::connect(watch.get(), &DeviceWatch::serverErrorChanged,
                     [&] { order.push_back("error, " + std::to_string(watch->inputs().size()) + " inputs"); });
    QObject::connect(watch.get(), &DeviceWatch::devicesChanged, [&] {
        order.push_back("devices, error " + watch->serverError().value_or(QString()).toStdString());
    });
    server->fail("Connection terminated");
    EXPECT_EQ(order, (std::vector<std::string>{"error, 0 inputs", "devices, error Connection terminated"}));
    EXPECT_TRUE(watch->outputs().empty());
    // The defaults are cleared along with the lists.
    EXPECT_EQ(watch->defaultInputUid(), std::nullopt);
}

}  // namespace
}  // namespace hushnow
