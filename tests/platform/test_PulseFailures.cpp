/*
 * Covers how the Pulse engines and the device service behave when the sound server is absent,
 * frozen or killed, or when the chosen device disappears. FailureLog records each reason given to
 * an engine's failure handler and whether every call came on the Qt main thread. Its QObject is
 * the owner that the handler is registered against. The tests stop or kill server processes with
 * signals and spin the event loop. They then check that a failure is reported once, that delivery
 * stops, and that a later start recovers once the server is back. The last test destroys the owner
 * and expects no reports.
 */
#include "app/platform/PulseCaptureEngine.h"
#include "app/platform/PulseConnection.h"
#include "app/platform/PulseDeviceService.h"
#include "app/platform/PulsePlaybackEngine.h"
#include "app/platform/AudioFileWriter.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TapRecorder.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <memory>
#include <vector>

namespace hushnow {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::PulseTestServer;
using test::TapRecorder;
using test::TestApplication;

// What an engine reported through its failure handler, on which thread.
struct FailureLog {
    // The owner passed to setFailureHandler; it lives exactly as long as the log.
    QObject owner;
    std::vector<std::string> reasons;
    bool onMainThread = true;

    auto handler() {
        return [this](const std::string& reason) {
            reasons.push_back(reason);
            // Stays true only while every call so far has run on the application's thread.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        };
    }
};

TEST(PulseFailures, NoServerIsACleanErrorWithoutWaiting) {
    TestApplication::ensure();
    // A socket path that cannot exist, so each connection attempt is refused at once.
    const std::string nowhere = "unix:/nonexistent/pulse/native";
    const auto started = Clock::now();

    PulseCaptureEngine capture(nowhere);
    EXPECT_EQ(capture.start(), "Connection refused");
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(capture.inputFormat().isUsable());
    EXPECT_EQ(capture.lastError(), "Connection refused");
    // Choosing a device also fails when the server cannot be reached.
    EXPECT_NE(capture.setInputDevice(1), 0);

    PulsePlaybackEngine playback(nowhere);
    EXPECT_EQ(playback.start(), "Connection refused");
    EXPECT_FALSE(playback.outputFormat().isUsable());
    QTemporaryDir folder;
    const std::string file = folder.filePath("take.caf").toStdString();
    AudioFileWriter writer;
    // A valid, empty recording, so the playback error below comes from the connection and not from
    // the file.
    ASSERT_EQ(writer.open(file, 48000), std::nullopt);
    ASSERT_EQ(writer.finish(), std::nullopt);
    EXPECT_EQ(playback.playRecording(file, [] {}), "Connection refused");

    PulseDeviceService devices(nowhere);
    EXPECT_TRUE(devices.devices().empty());
    EXPECT_EQ(devices.lastError(), "Connection refused");
    EXPECT_EQ(devices.defaultInputDevice(), std::nullopt);

    // A refused connection is known at once; nothing above waited for the
    // give-up time.
    EXPECT_LT(Clock::now() - started, PulseConnection::timeout);
}

TEST(PulseFailures, AServerThatDoesNotAnswerTimesOut) {
    PulseTestServer server("paused");
    ASSERT_TRUE(server.start());
    ::kill(server.pid(), SIGSTOP);

    // The SIGSTOP above leaves the server unable to answer, so start waits out
    // PulseConnection::timeout.
    PulseCaptureEngine capture(server.address());
    const auto started = Clock::now();
    EXPECT_EQ(capture.start(), "Timeout");
    const auto waited = Clock::now() - started;
    // Allows 100 ms of slack under the timeout and caps the wait below twice it.
    EXPECT_GE(waited, PulseConnection::timeout - 100ms);
    EXPECT_LT(waited, 2 * PulseConnection::timeout);

    ::kill(server.pid(), SIGCONT);
    TapRecorder recorder;
    capture.installTap(512, recorder.tap());
    // After SIGCONT, a fresh start on the same engine object connects.
    ASSERT_EQ(capture.start(), std::nullopt);  // answered at last: a new try works
    EXPECT_TRUE(TestApplication::waitFor([&] { return recorder.calls() > 0; }, 5s));
}

TEST(PulseFailures, KillingTheServerWhileCapturingIsReportedOnceAndCanBeRecoveredFrom) {
    TestApplication::ensure();
    PulseTestServer server("killed-capture");
    ASSERT_TRUE(server.start());

    PulseCaptureEngine capture(server.address());
    FailureLog failures;
    capture.setFailureHandler(&failures.owner, failures.handler());
    TapRecorder recorder;
    capture.installTap(512, recorder.tap());
    ASSERT_EQ(capture.start(), std::nullopt);
    ASSERT_TRUE(TestApplication::waitFor([&] { return recorder.calls() >= 3; }, 5s));

    ::kill(server.pid(), SIGKILL);
    ASSERT_TRUE(TestApplication::waitFor([&] { return !failures.reasons.empty(); }, 5s));
    // A further 300 ms gives any duplicate report time to arrive before the count is checked.
    TestApplication::spin(300ms);
    ASSERT_EQ(failures.reasons.size(), 1u);
    EXPECT_NE(failures.reasons[0].find("sound server"), std::string::npos) << failures.reasons[0];
    EXPECT_TRUE(failures.onMainThread);
    EXPECT_FALSE(capture.isRunning());
    // No tap calls arrive after the failure has stopped the engine.
    const std::size_t calls = recorder.calls();
    TestApplication::spin(100ms);
    EXPECT_EQ(recorder.calls(), calls);

    // Gone for good: trying again is a plain error, and reports nothing more.
    EXPECT_EQ(capture.start(), "Connection refused");
    // Back again: capture resumes.
    ASSERT_TRUE(server.start());
    // The server is back at the same address, so the same engine reconnects.
    ASSERT_EQ(capture.start(), std::nullopt);
    EXPECT_TRUE(TestApplication::waitFor([&] { return recorder.calls() > calls + 2; }, 5s));
    capture.stop();
    // Neither the refused start nor the recovery added a report.
    EXPECT_EQ(failures.reasons.size(), 1u);
}

TEST(PulseFailures, KillingTheServerWhilePlayingReportsOnceAndEndsTheRecording) {
    TestApplication::ensure();
    PulseTestServer server("killed-playback");
    ASSERT_TRUE(server.start());
    QTemporaryDir folder;
    const std::string file = folder.filePath("long.caf").toStdString();
    {
        AudioFileWriter writer;
        ASSERT_EQ(writer.open(file, 48000), std::nullopt);
        // Five seconds of silence at 48 kHz, so it is still playing when the server dies.
        const std::vector<float> silence(48000 * 5, 0.0f);
        ASSERT_EQ(writer.write(silence.data(), std::int64_t(silence.size())), std::nullopt);
        ASSERT_EQ(writer.finish(), std::nullopt);
    }

    PulsePlaybackEngine playback(server.address());
    FailureLog failures;
    playback.setFailureHandler(&failures.owner, failures.handler());
    std::atomic<int> pulls{0};
    // Render pulls come from another thread, hence the atomic counter.
    playback.setRenderCallback([&pulls](const AudioBufferView&) { pulls.fetch_add(1); });
    ASSERT_EQ(playback.start(), std::nullopt);
    int completions = 0;
    ASSERT_EQ(playback.playRecording(file, [&] { ++completions; }), std::nullopt);
    ASSERT_TRUE(TestApplication::waitFor([&] { return pulls.load() >= 2; }, 5s));

    ::kill(server.pid(), SIGKILL);
    // Waits for both the failure report and the recording's completion call.
    ASSERT_TRUE(TestApplication::waitFor([&] { return !failures.reasons.empty() && completions > 0; }, 5s));
    TestApplication::spin(300ms);
    EXPECT_EQ(failures.reasons.size(), 1u);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(playback.isRunning());
    // A later stop must not complete the recording a second time.
    playback.stop();
    EXPECT_EQ(completions, 1);
}

TEST(PulseFailures, LosingTheChosenDeviceIsReportedOnce) {
    TestApplication::ensure();
    PulseTestServer server("device-gone");
    ASSERT_TRUE(server.start());
    // Loads a null sink named usbmic, whose monitor source becomes the capture device; unloading
    // the module later removes that source mid-capture.
    ASSERT_EQ(server.pactl("load-module module-null-sink sink_name=usbmic"), 0);

    PulseCaptureEngine capture(server.address());
    FailureLog failures;
    capture.setFailureHandler(&failures.owner, failures.handler());
    TapRecorder recorder;
    capture.installTap(512, recorder.tap());
    ASSERT_EQ(capture.setInputDevice(test::pulseDeviceId("usbmic.monitor", server.address())), 0);
    ASSERT_EQ(capture.start(), std::nullopt);
    ASSERT_TRUE(TestApplication::waitFor([&] { return recorder.calls() >= 2; }, 5s));

    ASSERT_EQ(server.pactl("unload-module module-null-sink"), 0);
    ASSERT_TRUE(TestApplication::waitFor([&] { return !failures.reasons.empty(); }, 5s));
    TestApplication::spin(300ms);
    ASSERT_EQ(failures.reasons.size(), 1u);
    EXPECT_NE(failures.reasons[0].find("input device"), std::string::npos) << failures.reasons[0];
    EXPECT_FALSE(capture.isRunning());
    // The device is gone, so starting on it again is refused.
    EXPECT_TRUE(capture.start());
}

TEST(PulseFailures, NothingIsReportedToAnOwnerThatIsGone) {
    TestApplication::ensure();
    PulseTestServer server("owner-gone");
    ASSERT_TRUE(server.start());
    PulseCaptureEngine capture(server.address());
    auto owner = std::make_unique<QObject>();
    int reports = 0;
    capture.setFailureHandler(owner.get(), [&](const std::string&) { ++reports; });
    ASSERT_EQ(capture.start(), std::nullopt);
    // The owner is destroyed before the server is killed, so the handler must never run.
    owner.reset();
    ::kill(server.pid(), SIGKILL);
    // Waits for the engine to notice the loss before checking that nothing reached the destroyed
    // owner.
    ASSERT_TRUE(TestApplication::waitFor([&] { return !capture.isRunning(); }, 5s));
    TestApplication::spin(300ms);
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace hushnow
