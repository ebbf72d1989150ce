/*
 * Tests that the calibration watchdog records which microphone and input volume an SPL calibration
 * was made on and marks the figure uncertain when the input in use or its volume differs. A fake
 * watcher, owned by DeviceWatch and reached through a kept raw pointer, stands for the sound
 * server: each serve() replaces the whole device list and default input, and the watchdog reacts
 * at once. Settings and watchdog are rebuilt by relaunch(), watchdog first since it holds the
 * settings, and the settings file persists across it. Uncertain figures carry a question mark in
 * every readout form.
 */
#include "app/audio/LevelReadout.h"
#include "app/audio/CalibrationWatchdog.h"
#include "app/audio/DeviceWatch.h"
#include "app/settings/Settings.h"
#include "doubles/FakeAudioDeviceWatcher.h"
#include "tests/support/TemporaryXdgHome.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hushnow {
namespace {

using test::FakeAudioDeviceWatcher;
using test::sink;
using test::source;

// Two microphones, the USB one the server's default; the settings file and
// the watchdog can be made again, as at the next launch.
class CalibrationWatchdogTest : public TemporaryXdgHome {
protected:
    // The raw pointer is taken before ownership moves into DeviceWatch, which then outlives every
    // relaunch.
    void SetUp() override {
        TemporaryXdgHome::SetUp();
        auto owned = std::make_unique<FakeAudioDeviceWatcher>();
        server = owned.get();
        devices = std::make_unique<DeviceWatch>(std::move(owned));
        relaunch();
    }
    // Torn down watchdog first, since it refers to both the settings and the device watch.
    void TearDown() override {
        watchdog.reset();
        devices.reset();
        settings.reset();
        TemporaryXdgHome::TearDown();
    }

    // The new Settings reads the same file, so whatever the watchdog stored there is back for the
    // new watchdog.
    void relaunch() {
        watchdog.reset();
        settings.reset();
        settings = std::make_unique<Settings>(filePath(QStringLiteral("settings.json")));
        watchdog = std::make_unique<CalibrationWatchdog>(*settings, *devices);
    }

    // Only the USB microphone's volume varies; the headset stays at full volume and the speakers
    // stay the default output.
    void serve(double usbVolume, const std::string& defaultInput = "usb-mic") {
        server->list({{source(1, "usb-mic", "USB Mic", 1, usbVolume), source(2, "headset-mic", "Headset Mic", 1, 1.0),
                       sink(0x80000001, "speakers", "Speakers", 2)},
                      defaultInput,
                      "speakers"});
    }

    // As the calibration panel does it.
    void calibrate(double offsetDb) {
        settings->setSplOffsetDb(offsetDb);
        settings->setIsCalibrated(true);
    }

    FakeAudioDeviceWatcher* server = nullptr;
    std::unique_ptr<DeviceWatch> devices;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<CalibrationWatchdog> watchdog;
};

// With an offset of 110, a level of -40 reads as 70 dB SPL; a volume change keeps the number but
// adds a question mark, and putting the volume back removes it, emitting changed once per switch.
TEST_F(CalibrationWatchdogTest, AVolumeChangeMakesTheFigureUncertainUntilItIsPutBack) {
    serve(0.8);
    calibrate(110);
    EXPECT_EQ(settings->calibrationDeviceUID(), QStringLiteral("usb-mic"));
    EXPECT_EQ(settings->calibrationVolume(), 0.8);
    EXPECT_FALSE(watchdog->isUncertain());
    EXPECT_EQ(LevelReadout::level(-40, *settings).text(LevelReadout::Form::withUnit), QStringLiteral("70 dB SPL"));

    QSignalSpy changed(watchdog.get(), &CalibrationWatchdog::changed);
    serve(0.5);  // a video-call program turned the microphone down
    EXPECT_TRUE(watchdog->isUncertain());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(watchdog->reason(),
              QStringLiteral("The input volume of USB Mic is 50 % now, 80 % when you calibrated, so "
                             "the dB SPL figures are off. Put it back to 80 % or recalibrate."));
    // The offset stays; the readouts say the figure is in doubt.
    EXPECT_EQ(settings->splOffsetDb(), 110);
    EXPECT_TRUE(settings->calibrationUncertain());
    EXPECT_EQ(LevelReadout::level(-40, *settings).text(LevelReadout::Form::withUnit), QStringLiteral("70? dB SPL"));
    EXPECT_EQ(LevelReadout::level(-40, *settings).text(LevelReadout::Form::bare), QStringLiteral("70?"));
    EXPECT_EQ(LevelReadout::room(-40, *settings).text(LevelReadout::Form::compact), QStringLiteral("70? dB SPL"));

    // 0.802 against the recorded 0.8 is close enough to count as restored.
    serve(0.802);  // put back by hand, near enough
    EXPECT_FALSE(watchdog->isUncertain());
    EXPECT_EQ(watchdog->reason(), QString());
    EXPECT_EQ(LevelReadout::level(-40, *settings).text(LevelReadout::Form::withUnit), QStringLiteral("70 dB SPL"));
    EXPECT_EQ(changed.count(), 2);
}

// Clearing the calibration forgets the recorded device, so calibrating again records the volume in
// force then, 0.5.
TEST_F(CalibrationWatchdogTest, RecalibratingAcceptsTheNewVolume) {
    serve(0.8);
    calibrate(110);
    serve(0.5);
    ASSERT_TRUE(watchdog->isUncertain());
    // Clear calibration, then Calibrate again.
    settings->setIsCalibrated(false);
    settings->setSplOffsetDb(0);
    EXPECT_FALSE(watchdog->isUncertain());
    EXPECT_EQ(settings->calibrationDeviceUID(), std::nullopt);
    calibrate(116);
    EXPECT_FALSE(watchdog->isUncertain());
    EXPECT_EQ(settings->calibrationVolume(), 0.5);
}

// A chosen device decides when connected; with none chosen, or one not in the list, the server's
// default input is the one compared with the calibrated USB microphone.
TEST_F(CalibrationWatchdogTest, AnotherMicrophoneMakesItUncertain) {
    serve(1.0);
    calibrate(100);
    struct Case {
        const char* what;
        std::optional<QString> chosen;
        std::string defaultInput;
        bool uncertain;
    };
    const Case cases[] = {
        {"the other microphone chosen", QStringLiteral("headset-mic"), "usb-mic", true},
        {"the calibrated one chosen by name", QStringLiteral("usb-mic"), "headset-mic", false},
        {"the default changed under the system default", std::nullopt, "headset-mic", true},
        {"a chosen device that is not connected falls back to the default", QStringLiteral("gone"), "usb-mic", false},
    };
    // The choice is set before the list is served, so each check follows the watchdog's answer to
    // a fresh list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings->setInputDeviceUID(c.chosen);
        serve(1.0, c.defaultInput);
        EXPECT_EQ(watchdog->isUncertain(), c.uncertain);
    }
    settings->setInputDeviceUID(QStringLiteral("headset-mic"));
    EXPECT_EQ(watchdog->reason(), QStringLiteral("Calibrated on USB Mic, but HushNow now listens to Headset Mic. "
                                                 "Recalibrate, or go back to USB Mic."));
}

// After a restart the recorded device and volume still apply: a later drop to 0.4 is caught.
TEST_F(CalibrationWatchdogTest, WhatWasCalibratedAgainstSurvivesARestart) {
    serve(0.8);
    calibrate(110);
    relaunch();
    EXPECT_FALSE(watchdog->isUncertain());
    serve(0.4);
    EXPECT_TRUE(watchdog->isUncertain());
    EXPECT_EQ(LevelReadout::level(-40, *settings).text(LevelReadout::Form::withUnit), QStringLiteral("70? dB SPL"));
}

// A calibration made before any device list leaves the device unrecorded; the first list fills in
// the default input and its volume.
TEST_F(CalibrationWatchdogTest, CalibratingBeforeTheServerAnswersWaitsForItsAnswer) {
    calibrate(110);
    EXPECT_EQ(settings->calibrationDeviceUID(), std::nullopt);
    serve(0.7);
    EXPECT_EQ(settings->calibrationDeviceUID(), QStringLiteral("usb-mic"));
    EXPECT_EQ(settings->calibrationVolume(), 0.7);
    EXPECT_FALSE(watchdog->isUncertain());
}

// A failed connection keeps the figure plain: no answer is not taken as a change.
TEST_F(CalibrationWatchdogTest, NoServerIsNoReasonForDoubt) {
    serve(0.8);
    calibrate(110);
    server->fail("Connection refused");
    EXPECT_FALSE(watchdog->isUncertain());
    EXPECT_EQ(LevelReadout::level(-40, *settings).text(LevelReadout::Form::withUnit), QStringLiteral("70 dB SPL"));
}

}  // namespace
}  // namespace hushnow
