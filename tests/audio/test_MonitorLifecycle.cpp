// Starting and stopping, permission, failures of the platform, and keeping the
// detector in line with the settings and the profiles.
#include "tests/audio/MonitorFixture.h"

#include "app/platform/PulseCaptureEngine.h"
#include "dsp/AWeighting.h"

#include <QSignalSpy>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace hushnow::test {
namespace {

using Calls = std::vector<std::string>;
using Kind = MonitorStatus::Kind;

// Counts how often one exact call string appears in the fake engine's call log, so a test can
// check that a step ran once or twice without matching the whole sequence.
int count(const Calls& calls, const std::string& call) { return int(std::count(calls.begin(), calls.end(), call)); }

// Log text is a kebab-case name, and a failure carries its reason in parentheses. Equality
// compares the reason too, so two failures differ by message, and a failure with an empty reason
// is still not the stopped status. A default-constructed status is stopped.
TEST(MonitorStatusText, NamesEachStatusAsTheCpuLineWritesIt) {
    EXPECT_EQ(logText(MonitorStatus::stopped()), "stopped");
    EXPECT_EQ(logText(MonitorStatus::running()), "running");
    EXPECT_EQ(logText(MonitorStatus::permissionDenied()), "permission-denied");
    EXPECT_EQ(logText(MonitorStatus::failed("No such entity")), "failed(No such entity)");
    EXPECT_EQ(logText(MonitorStatus::serverRestarting()), "server-restarting");
    EXPECT_EQ(MonitorStatus(), MonitorStatus::stopped());
    EXPECT_EQ(MonitorStatus::failed("a"), MonitorStatus::failed("a"));
    EXPECT_NE(MonitorStatus::failed("a"), MonitorStatus::failed("b"));
    EXPECT_NE(MonitorStatus::failed(""), MonitorStatus::stopped());
}

using MonitorLifecycle = MonitorTest;

// Starting from stopped clears any old tap before installing a 512-frame tap, then prepares and
// starts the engine in that order. Only one status change is emitted, from stopped to running.
TEST_F(MonitorLifecycle, StartInstallsOneTapAndRunsTheTimer) {
    QSignalSpy statuses(monitor.get(), &AudioMonitor::statusChanged);
    startListening();
    EXPECT_EQ(engine.calls, (Calls{"removeTap", "installTap 512", "prepare", "start"}));
    EXPECT_TRUE(settings->isMonitoring());
    EXPECT_TRUE(monitor->isUITimerActive());
    EXPECT_EQ(statuses.count(), 1);

    // A second start while running must neither start the engine again nor install a second tap.
    monitor->start();  // already running: nothing
    EXPECT_EQ(engine.starts, 1);
    EXPECT_EQ(count(engine.calls, "installTap 512"), 1);

    // The tap reaches the detection path.
    TestSignal signal = TestSignal::constant(0.5f);
    // Pushing a buffer through the installed tap and seeing its frame count on the monitor proves
    // the tap is wired to the monitor, not just installed.
    ASSERT_TRUE(FakeCaptureEngine::deliver(engine, signal.view()));
    EXPECT_EQ(monitor->lastBufferFrames(), 512);
}

// The fake engine reports 44100 Hz mono, so every rate-dependent part of the detector setup must
// take 44100 rather than the 48000 used while stopped.
TEST_F(MonitorLifecycle, StartConfiguresTheDetectorAtTheInputRate) {
    engine.format = {44100, 1};
    settings->setMode(DetectorMode::peak);
    settings->setAttackMs(5);
    settings->setWeighting(LevelWeighting::aWeighted);
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    startListening();
    EXPECT_EQ(monitor->currentSampleRate(), 44100);
    EXPECT_EQ(monitor->inputChannels(), 1);
    // One setup drives both followers alike.
    const EnvelopeFollower::Setup& f = setup().follower;
    EXPECT_EQ(f.sampleRate, 44100);
    EXPECT_EQ(f.mode, DetectorMode::peak);
    EXPECT_EQ(f.attackMs, 5);
    EXPECT_EQ(setup().filter.sampleRate, 44100);
    // The A-weighting sections are compared with the ones computed for 44100 Hz, section by
    // section, and the index is printed on failure.
    const auto expected = AWeighting::sections(44100);
    ASSERT_EQ(setup().weighting.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(setup().weighting[i], expected[i]) << i;

    // After stop, the monitor falls back to 48000 Hz and 0 channels, the values it reports when no
    // input is open.
    monitor->stop();
    EXPECT_EQ(monitor->currentSampleRate(), 48000);
    EXPECT_EQ(monitor->inputChannels(), 0);
}

// Each follower setter changed while listening must show up in the single setup shared by both
// followers.
TEST_F(MonitorLifecycle, FollowerSettingsReconfigureBothFollowersAlike) {
    startListening();
    settings->setReleaseMs(123);
    settings->setRmsWindowMs(77);
    settings->setMode(DetectorMode::peak);
    const EnvelopeFollower::Setup& f = setup().follower;
    EXPECT_EQ(f.releaseMs, 123);
    EXPECT_EQ(f.rmsWindowMs, 77);
    EXPECT_EQ(f.mode, DetectorMode::peak);
}

// A sidechain slope setting and the number of filter sections per side it should produce.
struct SlopeCase {
    int slope;
    int sectionsPerSide;
};

class SlopeSections : public MonitorTest, public ::testing::WithParamInterface<SlopeCase> {};

// Custom filter mode is needed for the slope to apply, and it also turns the sidechain filter on.
TEST_P(SlopeSections, SlopeGivesSectionsPerSide) {
    settings->setDetectionFilterMode(DetectionFilterMode::custom);
    settings->setSidechainSlope(GetParam().slope);
    EXPECT_EQ(setup().filter.sectionsPerSide, GetParam().sectionsPerSide);
    EXPECT_TRUE(setup().filter.active);
}

// The cases show the mapping: 6 and 12 give 1 section, 24 gives 2, 36 and 47 give 3, and 48 and 96
// give 4. So it rounds down in steps of 12 (47/12 is 3.9, giving 3), is raised to at least 1 (6/12
// rounds to 0) and is capped at 4 (96/12 is 8).
INSTANTIATE_TEST_SUITE_P(Slopes, SlopeSections,
                         ::testing::Values(SlopeCase{6, 1}, SlopeCase{12, 1}, SlopeCase{24, 2}, SlopeCase{36, 3},
                                           SlopeCase{47, 3}, SlopeCase{48, 4}, SlopeCase{96, 4}));

// The trained mode hands detection to the trained analyser and switches the sidechain filter off.
// Switching back to voice turns the filter on again, and the default mode is not trained.
TEST_F(MonitorLifecycle, TheFilterModeDecidesTheDetectorAnalyser) {
    const auto trainedMode = [&] { return setup().parameters.filterMode == DetectionFilterMode::trained; };
    EXPECT_FALSE(trainedMode());
    settings->setDetectionFilterMode(DetectionFilterMode::trained);
    EXPECT_TRUE(trainedMode());
    EXPECT_FALSE(setup().filter.active);
    settings->setDetectionFilterMode(DetectionFilterMode::voice);
    EXPECT_FALSE(trainedMode());
    EXPECT_TRUE(setup().filter.active);
}

// Flat is the default. A-weighting uses sections for 48000 Hz here because nothing is listening,
// and the monitor's stopped rate is 48000.
TEST_F(MonitorLifecycle, WeightingFollowsTheSetting) {
    EXPECT_FALSE(setup().parameters.weighted);
    settings->setWeighting(LevelWeighting::aWeighted);
    EXPECT_TRUE(setup().parameters.weighted);
    const auto expected = AWeighting::sections(48000);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(setup().weighting[i], expected[i]);
    settings->setWeighting(LevelWeighting::flat);
    EXPECT_FALSE(setup().parameters.weighted);
}

// The active weights follow the profile store even when nothing is listening. There are three
// changed signals, one for each add and one for the disable.
TEST_F(MonitorLifecycle, EnabledProfilesAreTheActiveWeightsEvenWhileStopped) {
    QSignalSpy changes(monitor.get(), &AudioMonitor::changed);
    TrainedProfile a;
    a.id = Uuid::random();
    a.weights = std::vector<float>(32, 0.25f);
    TrainedProfile b = a;
    b.id = Uuid::random();
    b.weights = std::vector<float>(32, 0.5f);
    monitor->profiles().add(a);
    monitor->profiles().add(b);
    EXPECT_EQ(setup().weights, (AudioMonitor::WeightList{a.weights, b.weights}));
    monitor->profiles().setEnabled(false, a);
    EXPECT_EQ(setup().weights, (AudioMonitor::WeightList{b.weights}));
    EXPECT_EQ(changes.count(), 3);  // the store's changes are the monitor's

    // A new monitor over the same store starts from the saved list.
    monitor.reset();
    // A new monitor over the same profiles folder loads only the profiles still enabled, so only
    // b's weights are active.
    makeMonitor();
    EXPECT_EQ(monitor->activeWeights(), (AudioMonitor::WeightList{b.weights}));
}

// With an instant peak detector and a 1000 ms release, a loud buffer followed by silence separates
// the two followers. Changing the input channel resets only the detector's follower.
TEST_F(MonitorLifecycle, ChangingTheInputChannelResetsOnlyTheDetectorFollower) {
    useInstantPeakDetector();
    settings->setReleaseMs(1000);
    startListening();
    TestSignal loud = TestSignal::constant(0.5f);
    feed(loud);
    settings->setInputChannel(1);
    TestSignal silence = TestSignal::constant(0.0f, 1);
    feed(silence);
    monitor->pump();
    // Below -119 dB means the detector follower restarted from nothing. The raw follower still
    // reads about -6 dB (0.5 in dB) because its 1000 ms release has barely begun.
    EXPECT_LT(monitor->snapshot().envelopeDb, -119);                 // started again from silence
    EXPECT_NEAR(monitor->snapshot().rawEnvelopeDb, toDb(0.5), 0.1);  // still decaying slowly
}

// A refusing permission state and the name printed when its case fails.
struct PermissionCase {
    const char* name;
    MicrophoneAuthorization authorization;
};

class DeniedPermission : public MonitorTest, public ::testing::WithParamInterface<PermissionCase> {};

// A denial clears isMonitoring and never starts the engine or asks the user again. Permission is
// read afresh on every start, so once it is authorized the next start runs.
TEST_P(DeniedPermission, IsReportedAndReadAgainOnTheNextStart) {
    settings->setIsMonitoring(true);
    permission.setAuthorizationStatus(GetParam().authorization);
    monitor->start();
    EXPECT_EQ(monitor->status(), MonitorStatus::permissionDenied()) << GetParam().name;
    EXPECT_FALSE(settings->isMonitoring());
    EXPECT_EQ(engine.starts, 0);
    EXPECT_EQ(permission.requestCount(), 0);

    permission.setAuthorizationStatus(MicrophoneAuthorization::authorized);
    monitor->start();
    EXPECT_EQ(monitor->status(), MonitorStatus::running());
}

INSTANTIATE_TEST_SUITE_P(States, DeniedPermission,
                         ::testing::Values(PermissionCase{"denied", MicrophoneAuthorization::denied},
                                           PermissionCase{"restricted", MicrophoneAuthorization::restricted}));

// An undecided permission triggers exactly one request, and the monitor stays stopped until the
// answer arrives.
TEST_F(MonitorLifecycle, AnUndecidedPermissionIsAskedAndTheAnswerArrivesOnTheMainThread) {
    permission.setAuthorizationStatus(MicrophoneAuthorization::notDetermined);
    monitor->start();
    EXPECT_EQ(permission.requestCount(), 1);
    EXPECT_EQ(monitor->status(), MonitorStatus::stopped());

    // The answer is given on another thread and joined. The status is still stopped right after
    // the join, so the answer must be queued to the main thread; waitFor then runs the event loop
    // that delivers it.
    std::thread other([&] { permission.answer(true); });  // the system answers on a thread of its own
    other.join();
    EXPECT_EQ(monitor->status(), MonitorStatus::stopped());  // not before the main thread runs it
    EXPECT_TRUE(TestApplication::waitFor([&] { return monitor->status() == MonitorStatus::running(); }));
    EXPECT_TRUE(settings->isMonitoring());
}

// A refusal arriving through the request path ends the same way as a status read as denied:
// isMonitoring cleared and the engine never started.
TEST_F(MonitorLifecycle, AnUndecidedPermissionThatIsRefusedIsDenied) {
    settings->setIsMonitoring(true);
    permission.setAuthorizationStatus(MicrophoneAuthorization::notDetermined);
    monitor->start();
    permission.answer(false);
    EXPECT_TRUE(TestApplication::waitFor([&] { return monitor->status() == MonitorStatus::permissionDenied(); }));
    EXPECT_FALSE(settings->isMonitoring());
    EXPECT_EQ(engine.starts, 0);
}

// The monitor is destroyed before the answer comes. Spinning the event loop briefly lets any
// queued delivery run, and the engine must still never start.
TEST_F(MonitorLifecycle, AnAnswerAfterTheMonitorIsGoneIsDropped) {
    permission.setAuthorizationStatus(MicrophoneAuthorization::notDetermined);
    monitor->start();
    monitor.reset();
    permission.answer(true);
    TestApplication::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(engine.starts, 0);
}

// The format the fake engine reports, an optional error from reading it, whether that error means
// the server could not be reached, and the failure message expected.
struct FormatCase {
    const char* name;
    AudioFormat format;
    std::optional<std::string> error;
    bool unreachable;
    std::string message;
};

class UnusableFormat : public MonitorTest, public ::testing::WithParamInterface<FormatCase> {};

// Both prior states are tried. A format failure leaves isMonitoring as it was, unlike a permission
// denial or a start error, which clear it.
TEST_P(UnusableFormat, FailsWithoutStartingAndLeavesIsMonitoring) {
    const FormatCase& c = GetParam();
    engine.format = c.format;
    engine.formatError = c.error;
    engine.unreachableServer = c.unreachable;
    for (bool wasMonitoring : {true, false}) {
        settings->setIsMonitoring(wasMonitoring);
        monitor->start();
        EXPECT_EQ(monitor->status(), MonitorStatus::failed(c.message)) << c.name;
        EXPECT_EQ(settings->isMonitoring(), wasMonitoring);
        EXPECT_EQ(engine.starts, 0);
        EXPECT_FALSE(monitor->isUITimerActive());
    }
}

// Zero channels, a zero rate, or an error not marked unreachable all give the generic format
// message. Unreachable errors name the sound server and append the error text.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFormat,
    ::testing::Values(
        FormatCase{"no channels", {48000, 0}, std::nullopt, false, "Input device reported no usable format."},
        FormatCase{"rate 0", {0, 2}, std::nullopt, false, "Input device reported no usable format."},
        FormatCase{"device gone", {}, "No such entity", false, "Input device reported no usable format."},
        FormatCase{"no server", {}, "Connection refused", true, "Could not reach the sound server: Connection refused"},
        FormatCase{"server silent", {}, "Timeout", true, "Could not reach the sound server: Timeout"}));

// The real engine, pointed at a server that is not there.
TEST_F(MonitorLifecycle, NoSoundServerIsReportedAsSuch) {
    // The real PulseAudio engine is given a socket path that does not exist, so connecting is
    // refused before any format can be read.
    monitor = std::make_unique<AudioMonitor>(*settings,
                                             std::make_unique<PulseCaptureEngine>("unix:/nonexistent/pulse/native"),
                                             permission, devices, clock, filePath("profiles"));
    monitor->start();
    EXPECT_EQ(monitor->status(), MonitorStatus::failed("Could not reach the sound server: Connection refused"));
}

// A start error fails with the engine's own message, clears isMonitoring and leaves the timer off.
TEST_F(MonitorLifecycle, AnEngineThatWillNotStartFails) {
    settings->setIsMonitoring(true);
    engine.startError = "Access denied";
    monitor->start();
    EXPECT_EQ(monitor->status(), MonitorStatus::failed("Access denied"));
    EXPECT_FALSE(settings->isMonitoring());
    EXPECT_FALSE(monitor->isUITimerActive());
    // The tap stays until the next start replaces it.
    EXPECT_TRUE(engine.tap);

    // The retry removes the old tap and installs a new one, so the log shows two installs.
    engine.startError.reset();
    monitor->start();
    EXPECT_EQ(monitor->status(), MonitorStatus::running());
    EXPECT_EQ(count(engine.calls, "installTap 512"), 2);
}

// Instant peak detection, a -30 dB threshold and no hold-on make a 0.5 buffer (about -6 dB)
// trigger at the first tick, with pass-through on. This way the failure path must undo every part
// of listening.
TEST_F(MonitorLifecycle, ACaptureFailureWhileListeningStopsAndFailsWithTheReason) {
    useInstantPeakDetector();
    settings->setThresholdDb(-30);
    settings->setHoldOnMs(0);
    settings->setProcessAudio(true);
    attachOutput();
    std::vector<bool> hook;
    monitor->setOnTriggerChange([&](bool on) { hook.push_back(on); });
    startListening();
    TestSignal loud = TestSignal::constant(0.5f);
    feed(loud);
    tickAt(1);
    ASSERT_TRUE(monitor->isTriggered());
    QSignalSpy statuses(monitor.get(), &AudioMonitor::statusChanged);

    // A failure while triggered goes straight to failed with one status change. The trigger hook
    // sees it go off, pass-through stops, the tap is removed, the snapshot is cleared, and the
    // reason is logged once.
    const std::string reason = "The input device went away (No such entity)";
    FakeCaptureEngine::fail(engine, reason);
    EXPECT_EQ(monitor->status(), MonitorStatus::failed(reason));
    ASSERT_EQ(statuses.count(), 1);  // straight from running to failed
    EXPECT_FALSE(settings->isMonitoring());
    EXPECT_FALSE(monitor->isTriggered());
    EXPECT_EQ(hook, (std::vector<bool>{true, false}));
    EXPECT_FALSE(monitor->isUITimerActive());
    EXPECT_FALSE(output->isPassingThrough());
    EXPECT_FALSE(engine.tap);
    EXPECT_EQ(monitor->snapshot(), LevelSnapshot{});
    EXPECT_EQ(logLinesWith(QString::fromStdString(reason)).size(), 1);

    // A report that arrives after the monitor stopped is stale.
    FakeCaptureEngine::fail(engine, "again");
    // The second report is ignored: the first reason stays in the status, and nothing about it
    // reaches the log.
    EXPECT_EQ(monitor->status(), MonitorStatus::failed(reason));
    EXPECT_TRUE(logLinesWith("again").isEmpty());

    // Back again once the device is.
    startListening();
    EXPECT_TRUE(settings->isMonitoring());
    EXPECT_TRUE(output->isPassingThrough());
}

// The fake device list maps "usb-mic" to id 8. While stopped the choice is only stored, and the
// engine is asked for that device at the next start.
TEST_F(MonitorLifecycle, ANewInputDeviceWhileStoppedIsOnlyStored) {
    settings->setInputDeviceUID(QStringLiteral("usb-mic"));
    EXPECT_EQ(engine.starts, 0);
    EXPECT_TRUE(engine.deviceRequests.empty());
    startListening();
    EXPECT_EQ(engine.deviceRequests, std::vector<std::uint32_t>{8});
}

// Changing the input while listening stops the engine and then runs the whole start sequence once.
TEST_F(MonitorLifecycle, ANewInputDeviceWhileListeningRestartsOnce) {
    startListening();
    engine.calls.clear();
    settings->setInputDeviceUID(QStringLiteral("usb-mic"));
    EXPECT_EQ(monitor->status(), MonitorStatus::running());
    EXPECT_EQ(engine.calls, (Calls{"removeTap", "stop", "removeTap", "installTap 512", "prepare", "start"}));
    EXPECT_EQ(engine.deviceRequests, std::vector<std::uint32_t>{8});

    // Back to the default input: the engine is pointed at the default device.
    settings->setInputDeviceUID(std::nullopt);
    // Clearing the choice asks the engine for id 7, the default device in the fake list. This
    // makes three starts in all: the first, the USB microphone, and the default.
    EXPECT_EQ(engine.deviceRequests, (std::vector<std::uint32_t>{8, 7}));
    EXPECT_EQ(engine.starts, 3);
}

// Id 9 is listed but refused by the fake engine, so the monitor drops the stored choice instead of
// retrying it at every start.
TEST_F(MonitorLifecycle, AnInputDeviceTheEngineRefusesIsForgotten) {
    devices.records.push_back({9, "flaky-mic", "Flaky", 2, 0});  // listed, but the engine says no
    settings->setInputDeviceUID(QStringLiteral("flaky-mic"));
    startListening();
    EXPECT_EQ(engine.deviceRequests, std::vector<std::uint32_t>{9});
    EXPECT_EQ(settings->inputDeviceUID(), std::nullopt);
}

// A UID missing from the device list makes no device request, so the engine stays on its default,
// but the choice is kept for when the device returns.
TEST_F(MonitorLifecycle, AnInputDeviceThatIsNotFoundIsKeptAndTheDefaultUsed) {
    settings->setInputDeviceUID(QStringLiteral("unplugged-mic"));
    startListening();
    EXPECT_TRUE(engine.deviceRequests.empty());
    EXPECT_EQ(settings->inputDeviceUID(), QStringLiteral("unplugged-mic"));
}

// Without processing, the playback device is never set (it stays 0), even though an output is
// chosen.
TEST_F(MonitorLifecycle, TurningProcessingOnRestartsWithPassthroughToTheChosenOutput) {
    attachOutput();
    settings->setOutputDeviceUID(QStringLiteral("desk"));
    startListening();
    EXPECT_FALSE(output->isPassingThrough());
    EXPECT_EQ(playback.device, 0u);  // not processing: the output device is left alone

    // Turning processing on restarts capture once and starts pass-through on "desk", id 21 in the
    // fake list.
    settings->setProcessAudio(true);
    EXPECT_EQ(engine.starts, 2);
    EXPECT_EQ(monitor->status(), MonitorStatus::running());
    EXPECT_TRUE(output->isPassingThrough());
    EXPECT_TRUE(output->isStarted());
    EXPECT_EQ(playback.device, 21u);

    // Turning it off stops only the pass-through.
    settings->setProcessAudio(false);
    EXPECT_EQ(engine.starts, 2);
    EXPECT_EQ(monitor->status(), MonitorStatus::running());
    EXPECT_FALSE(output->isPassingThrough());
}

// While stopped, the processing setting is only stored: no engine start and no pass-through.
TEST_F(MonitorLifecycle, ProcessingChangesWhileStoppedOnlyStore) {
    attachOutput();
    settings->setProcessAudio(true);
    EXPECT_EQ(engine.starts, 0);
    EXPECT_FALSE(output->isPassingThrough());
}

// The output device is selected only while processing. Clearing it and choosing "desk" again
// leaves id 21 selected.
TEST_F(MonitorLifecycle, ANewOutputDeviceIsSelectedWhileProcessing) {
    attachOutput();
    settings->setOutputDeviceUID(QStringLiteral("desk"));
    EXPECT_EQ(playback.device, 0u);
    settings->setProcessAudio(true);
    settings->setOutputDeviceUID(std::nullopt);
    settings->setOutputDeviceUID(QStringLiteral("desk"));
    EXPECT_EQ(playback.device, 21u);
}

// Buffer sizes are requested only when processing: 512 frames for input 7 and then for output 21.
// grantedFrames gives what each device grants, and a single log line reports both grants.
TEST_F(MonitorLifecycle, SmallBuffersAreAskedForWhenProcessingAndTheGrantsLogged) {
    devices.grantedFrames = {{7, 512}, {21, 256}};
    settings->setOutputDeviceUID(QStringLiteral("desk"));
    startListening();
    EXPECT_TRUE(devices.bufferRequests.empty());
    monitor->stop();

    settings->setProcessAudio(true);
    startListening();
    using Request = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(devices.bufferRequests, (std::vector<Request>{{512, 7}, {512, 21}}));
    EXPECT_EQ(logLinesWith("buffer frames: ").size(), 1);
    EXPECT_TRUE(logLines().last().endsWith("buffer frames: input 512, output 256")) << logLines().last().toStdString();

    // Only granted sizes are noted; nothing granted, nothing logged.
    monitor->stop();
    // Only the output grants here, and the input is now "usb-mic" (id 8), so the line names the
    // output alone. With no grants at all, no line is added.
    devices.grantedFrames = {{21, 128}};
    settings->setInputDeviceUID(QStringLiteral("usb-mic"));
    startListening();
    EXPECT_TRUE(logLines().last().endsWith("buffer frames: output 128"));
    monitor->stop();
    devices.grantedFrames.clear();
    const auto lines = logLines().size();
    startListening();
    EXPECT_EQ(logLines().size(), lines);
}

// The display analyser is reference-counted by clients. Extra removals stop at 0, so a single add
// afterwards turns it on again.
TEST_F(MonitorLifecycle, SpectrumClientsKeepTheDisplayAnalyserOn) {
    EXPECT_FALSE(monitor->spectrum().isEnabled());
    monitor->addSpectrumClient();
    monitor->addSpectrumClient();
    EXPECT_TRUE(monitor->spectrum().isEnabled());
    monitor->removeSpectrumClient();
    EXPECT_TRUE(monitor->spectrum().isEnabled());
    monitor->removeSpectrumClient();
    EXPECT_FALSE(monitor->spectrum().isEnabled());
    monitor->removeSpectrumClient();  // never below 0
    EXPECT_EQ(monitor->spectrumClients(), 0);
    monitor->addSpectrumClient();
    EXPECT_TRUE(monitor->spectrum().isEnabled());
}

// The monitor's changed signal fires once for the start and once for the stop.
TEST_F(MonitorLifecycle, TheMonitorIsObservableAsAWhole) {
    QSignalSpy changes(monitor.get(), &AudioMonitor::changed);
    startListening();
    monitor->stop();
    EXPECT_EQ(changes.count(), 2);
}

// Destroying a monitor that is listening with pass-through removes the tap, stops the engine and
// stops the output, with no stop call made first.
TEST_F(MonitorLifecycle, DestroyingTheMonitorStopsCaptureAndPassthrough) {
    settings->setProcessAudio(true);
    attachOutput();
    startListening();
    monitor.reset();
    EXPECT_FALSE(engine.tap);
    EXPECT_FALSE(engine.running);
    EXPECT_FALSE(output->isPassingThrough());
}

}  // namespace
}  // namespace hushnow::test
