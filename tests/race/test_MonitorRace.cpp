// The monitor's capture thread at full speed, and an output thread draining the
// pass-through ring, while the main thread changes everything that
// reconfigures the detector, toggles profiles, starts and stops listening,
// pass-through and training, and publishes.
#include "doubles/ScopedXdgHome.h"
#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "dsp/DetectionBands.h"
#include "doubles/FakeCaptureEngine.h"
#include "doubles/FakePlaybackEngine.h"
#include "doubles/FakeAudioDeviceService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace hushnow {
namespace {

// Creates one QCoreApplication per process the first time it is needed; the static locals keep
// argc and argv alive for the application's whole life, as Qt requires, and later calls return at
// once because instance() is then set.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "race-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Buffers of a few sizes: noise over a tone, on two channels.
struct Buffers {
    // Builds four stereo buffers of 512, 256, 1024 and 480 frames. Each inner vector holds both
    // channels back to back, so the left channel starts at data() and the right at data() + size.
    // The pointers stay valid when storage grows, because moving a std::vector keeps its heap
    // buffer. The seed runs on across buffers, so the noise is the same on every run.
    Buffers() {
        unsigned seed = 3;
        for (int size : {512, 256, 1024, 480}) {
            auto& samples = storage.emplace_back();
            samples.resize(2 * static_cast<std::size_t>(size));
            for (std::size_t i = 0; i < samples.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                // A 0.3 amplitude sine plus noise: int(seed >> 9) % 2001 - 1000 lies in
                // -1000..1000, and dividing by 5000 keeps the noise within ±0.2.
                samples[i] = 0.3f * float(std::sin(0.05 * double(i))) + float(int(seed >> 9) % 2001 - 1000) / 5000.0f;
            }
            pointers.push_back({samples.data(), samples.data() + size});
            sizes.push_back(size);
        }
    }
    // k wraps over the four sizes, so view(0) is 512 frames, view(1) 256 and view(5) 256 again;
    // every view reports two channels at 48000 Hz.
    AudioBufferView view(std::size_t k) {
        const std::size_t i = k % sizes.size();
        return AudioBufferView{pointers[i].data(), 2, sizes[i], 48000};
    }

    std::vector<std::vector<float>> storage;
    std::vector<std::array<float*, 2>> pointers;
    std::vector<int> sizes;
};

TEST(MonitorRace, CaptureAndOutputRunWhileTheMainThreadReconfigures) {
    ensureApplication();
    QTemporaryDir home;
    const test::ScopedXdgHome folders(home.path(), test::ScopedXdgHome::Folders::stateOnly);
    {
        // This inner block ends before folders and home go out of scope, so the monitor, output
        // and settings are destroyed while the temporary folders still exist.
        Settings settings(home.filePath("settings.json"));
        test::FakeAudioDeviceService devices;
        // The uids "mic", "usb" and "desk" are the ones the loop below selects with
        // setInputDeviceUID and setOutputDeviceUID.
        devices.records = {{7, "mic", "Mic", 2, 0}, {8, "usb", "USB", 1, 0}, {21, "desk", "Desk", 0, 2}};
        devices.defaultInput = 7;
        devices.grantedFrames = {{7, 512}};
        FakeMicrophonePermission permission;
        ManualClock clock;
        test::FakeCaptureEngine::Shared engine;
        engine.inputDevices = {7, 8};
        test::FakePlaybackEngine::Shared playback;
        playback.outputDevices = {21};

        AudioOutput output(std::make_unique<test::FakePlaybackEngine>(playback), devices);
        AudioMonitor monitor(settings, std::make_unique<test::FakeCaptureEngine>(engine), permission, devices, clock,
                             home.filePath("profiles"));
        monitor.setOutput(&output);
        settings.setProcessAudio(true);
        settings.setOutputDeviceUID(QStringLiteral("desk"));
        monitor.addSpectrumClient();
        monitor.start();
        ASSERT_EQ(monitor.status(), MonitorStatus::running());

        std::atomic<bool> stop{false};
        std::atomic<long> buffers{0};
        std::atomic<long> renders{0};
        // The capture thread calls process() as fast as it can. For each call it advances the
        // manual clock by one 512-frame buffer at 48 kHz, about 10.7 ms, so clock-based logic on
        // the main thread follows buffer time rather than real time.
        std::thread capture([&] {
            Buffers b;
            // k counts calls. Every sixteenth call picks view(k / 16) and all others view(0), the
            // 512-frame buffer: k = 16 gives 256 frames, k = 32 gives 1024, k = 48 gives 480, and
            // k = 64 wraps back to 512.
            for (std::size_t k = 0; !stop.load(std::memory_order_relaxed); ++k) {
                // Mostly the device's size, now and then another.
                monitor.process(b.view(k % 16 == 0 ? k / 16 : 0));
                clock.advance(512.0 / 48000);
                buffers.fetch_add(1, std::memory_order_relaxed);
            }
        });
        // Drains the pass-through ring in 512-frame stereo blocks, yielding between reads so the
        // other threads are not starved.
        std::thread out([&] {
            std::vector<float> left(512), right(512);
            std::array<float*, 2> channels{left.data(), right.data()};
            const AudioBufferView view{channels.data(), 2, 512, 48000};
            while (!stop.load(std::memory_order_relaxed)) {
                output.renderPassthrough(view);
                renders.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::yield();
            }
        });

        // Waits until the capture thread has processed `more` buffers past the count at the call.
        // The counter only grows, so the wait ends as long as capture keeps running.
        const auto waitForBuffers = [&](long more) {
            const long target = buffers.load() + more;
            while (buffers.load() < target) std::this_thread::yield();
        };
        // Both audio threads are under way before the first change.
        waitForBuffers(8);
        while (renders.load() < 8) std::this_thread::yield();

        const DetectionFilterMode modes[] = {DetectionFilterMode::off, DetectionFilterMode::voice,
                                             DetectionFilterMode::custom, DetectionFilterMode::trained};
        std::vector<TrainedProfile> made;
        bool finite = true;
        // Each setting cycles with its own modulus, so rounds rarely repeat a combination. For
        // example, setInputChannel(i % 4 - 1) cycles -1, 0, 1, 2, and the slope cycles 6 to 96 dB
        // per octave.
        for (int i = 0; i < 120; ++i) {
            settings.setMode(i % 2 ? DetectorMode::peak : DetectorMode::rms);
            settings.setAttackMs(1 + i % 50);
            settings.setReleaseMs(50 + i % 400);
            settings.setRmsWindowMs(10 + i % 300);
            settings.setDetectionFilterMode(modes[i % 4]);
            settings.setSidechainHighpassHz(100 + 10 * (i % 20));
            settings.setSidechainLowpassHz(3000 + 100 * (i % 30));
            settings.setSidechainSlope(6 + 6 * (i % 16));
            settings.setWeighting(i % 3 ? LevelWeighting::aWeighted : LevelWeighting::flat);
            settings.setInputChannel(i % 4 - 1);
            settings.setThresholdDb(-40 + i % 30);
            settings.setRatio(1 + i % 8);
            settings.setKneeDb(i % 12);
            settings.setAutoMakeup(i % 5 == 0);

            // Profiles come and go, and are switched on and off.
            TrainedProfile p;
            p.id = Uuid::random();
            // Every seventh profile (i = 0, 7, 14, ...) gets one weight fewer than
            // DetectionBands::count, so a profile whose size does not match the bands travels the
            // same path as well-formed ones.
            p.weights.assign(DetectionBands::count - (i % 7 == 0 ? 1 : 0), 1.0f / float(1 + i % 5));
            monitor.profiles().add(p);
            made.push_back(p);
            // Once more than three profiles exist, the one made two rounds earlier is enabled on
            // even rounds and disabled on odd ones. On every fifth round the oldest is removed
            // from both the store and made, so the store keeps changing size.
            if (made.size() > 3) {
                monitor.profiles().setEnabled(i % 2 == 0, made[made.size() - 3]);
                if (i % 5 == 0) {
                    monitor.profiles().remove(made.front());
                    made.erase(made.begin());
                }
            }

            // Pass-through on and off (on restarts listening), a new input device, a detached output.
            if (i % 10 == 3) settings.setProcessAudio(false);
            if (i % 10 == 6) settings.setProcessAudio(true);
            if (i % 25 == 12) settings.setInputDeviceUID(i % 2 ? QStringLiteral("usb") : QStringLiteral("mic"));
            // Rounds 20, 50, 80 and 110 detach the output, and rounds 39, 79 and 119 stop and
            // restart listening. The two-buffer waits make the capture thread run through the
            // detached or stopped state before it is undone.
            if (i % 30 == 20) {
                monitor.setOutput(nullptr);
                waitForBuffers(2);
                monitor.setOutput(&output);
            }
            if (i % 40 == 39) {
                monitor.stop();
                waitForBuffers(2);
                monitor.start();
            }

            // Training: the room, a recording, a finish or a cancel.
            monitor.trainer().observeForTraining();
            // Each twenty-round cycle starts training at 0, cancels at 9, starts again at 10 and
            // finishes at 19, so both a cancelled and a finished recording happen six times over
            // the 120 rounds.
            if (i % 20 == 0) monitor.trainer().startTraining();
            if (i % 20 == 9) monitor.trainer().cancelTraining();
            if (i % 20 == 10) monitor.trainer().startTraining();
            if (i % 20 == 19) (void)monitor.trainer().finishTraining("race");
            (void)monitor.trainer().capturedFrames();

            monitor.flushDetectorSetup();
            monitor.pump();
            finite = finite && std::isfinite(monitor.snapshot().envelopeDb) &&
                     std::isfinite(monitor.snapshot().rawEnvelopeDb) && std::isfinite(monitor.snapshot().peakDb);
            // Three buffers between rounds let the capture thread process under each new setup
            // before the next change.
            waitForBuffers(3);
        }

        stop = true;
        capture.join();
        out.join();
        EXPECT_TRUE(finite);
        // The 8 first buffers plus 3 per round over 120 rounds give at least 368, and the detach
        // and stop waits add more.
        EXPECT_GT(buffers.load(), 368);
        EXPECT_GT(renders.load(), 8);
        // After all the stops, restarts and device changes, listening must still be running.
        EXPECT_EQ(monitor.status(), MonitorStatus::running());
    }
}

}  // namespace
}  // namespace hushnow
