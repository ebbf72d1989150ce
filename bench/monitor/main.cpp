// Cost of the monitor's whole detection path (AudioMonitor::process) on one
// 512-frame stereo buffer at 48 kHz, in the modes that cost differently.
// "x_real_time" is how many times faster than the audio plays.
#include "app/audio/AudioMonitor.h"
#include "app/audio/AudioOutput.h"
#include "app/platform/Clock.h"
#include "doubles/FakeMicrophonePermission.h"
#include "app/platform/SilentPlaybackEngine.h"
#include "app/settings/ProfileStore.h"
#include "app/settings/Settings.h"
#include "dsp/DetectionBands.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace hushnow;

constexpr double sampleRate = 48000;
constexpr int frames = 512;

// A machine without devices, so nothing here asks the sound server.
class NoDevices final : public AudioDeviceService {
public:
    std::vector<AudioDeviceRecord> devices() override { return {}; }
    std::optional<std::uint32_t> defaultInputDevice() override { return std::nullopt; }
    std::optional<std::uint32_t> setBufferFrameSize(std::uint32_t, std::uint32_t) override { return std::nullopt; }
    std::optional<std::string> lastError() const override { return std::nullopt; }
};

// A capture engine that is never started: the benchmark calls process().
class IdleCapture final : public CaptureEngine {
public:
    AudioFormat inputFormat() override { return {sampleRate, 2}; }
    int setInputDevice(std::uint32_t) override { return 0; }
    void installTap(int, Tap) override {}
    void removeTap() override {}
    void prepare() override {}
    std::optional<std::string> start() override { return "idle"; }
    void stop() override {}
    bool isRunning() const override { return false; }
    std::optional<std::string> lastError() const override { return std::nullopt; }
    void setFailureHandler(QObject*, FailureHandler) override {}
};

// A voice-like stereo mix at about -12 dBFS: a few partials and noise,
// slightly different on each side.
struct StereoSignal {
    StereoSignal() : left(frames), right(frames) {
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (int n = 0; n < frames; ++n) {
            const double t = n / sampleRate;
            const double voice = 0.15 * std::sin(2 * std::numbers::pi * 220 * t) +
                                 0.1 * std::sin(2 * std::numbers::pi * 1250 * t) +
                                 0.05 * std::sin(2 * std::numbers::pi * 5100 * t);
            left[static_cast<std::size_t>(n)] = static_cast<float>(voice) + noise(random);
            right[static_cast<std::size_t>(n)] = static_cast<float>(0.9 * voice) + noise(random);
        }
        channels[0] = left.data();
        channels[1] = right.data();
    }
    AudioBufferView view() { return {channels, 2, frames, sampleRate}; }

    std::vector<float> left, right;
    float* channels[2];
};

std::vector<TrainedProfile> threeProfiles() {
    std::vector<TrainedProfile> profiles;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    for (const char* name : {"Talking", "Laughter", "Chairs"}) {
        TrainedProfile profile;
        profile.id = Uuid::random();
        profile.name = name;
        profile.weights.resize(DetectionBands::count);
        float sum = 0;
        for (float& w : profile.weights) sum += (w = weight(random));
        for (float& w : profile.weights) w /= sum;
        profiles.push_back(profile);
    }
    return profiles;
}

void runMonitor(benchmark::State& state, const std::function<void(Settings&, AudioMonitor&)>& setUp,
                bool passThrough = false) {
    QTemporaryDir home;
    Settings settings(home.filePath(QStringLiteral("settings.json")));
    FakeMicrophonePermission permission;
    NoDevices devices;
    ManualClock clock;
    AudioMonitor monitor(settings, std::make_unique<IdleCapture>(), permission, devices, clock,
                         home.filePath(QStringLiteral("profiles")));
    setUp(settings, monitor);

    NoDevices outputDevices;
    AudioOutput output(std::make_unique<SilentPlaybackEngine>(), outputDevices);
    std::vector<float> played(frames);
    if (passThrough) {
        settings.setProcessAudio(true);
        monitor.setOutput(&output);
        output.ring().configure(frames, sampleRate);
        output.setPassingThrough(true);
    }

    // The settings reach the detection path as they would after an event.
    monitor.flushDetectorSetup();

    StereoSignal signal;
    // Past the first buffers, which grow the work areas and prime the ring.
    for (int i = 0; i < 64; ++i) monitor.process(signal.view());
    for (auto _ : state) {
        monitor.process(signal.view());
        // The output thread's side of the hand-over, so the ring stays at
        // its working fill instead of filling up.
        if (passThrough) output.ring().read(played.data(), frames);
        benchmark::ClobberMemory();
    }
    monitor.setOutput(nullptr);
    state.counters["x_real_time"] =
        benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Defaults(benchmark::State& state) {
    // A-weighting, the full range (no side-chain filter), RMS.
    runMonitor(state, [](Settings& s, AudioMonitor&) {
        s.setWeighting(LevelWeighting::aWeighted);
        s.setDetectionFilterMode(DetectionFilterMode::off);
        s.setMode(DetectorMode::rms);
    });
}
BENCHMARK(BM_Defaults);

void BM_VoiceFilter(benchmark::State& state) {
    runMonitor(state, [](Settings& s, AudioMonitor&) { s.setDetectionFilterMode(DetectionFilterMode::voice); });
}
BENCHMARK(BM_VoiceFilter);

void BM_CustomBand48dB(benchmark::State& state) {
    runMonitor(state, [](Settings& s, AudioMonitor&) {
        s.setSidechainSlope(48);
        s.setDetectionFilterMode(DetectionFilterMode::custom);
    });
}
BENCHMARK(BM_CustomBand48dB);

void BM_TrainedThreeProfiles(benchmark::State& state) {
    runMonitor(state, [](Settings& s, AudioMonitor& m) {
        m.profiles().setProfiles(threeProfiles());
        s.setDetectionFilterMode(DetectionFilterMode::trained);
    });
}
BENCHMARK(BM_TrainedThreeProfiles);

void BM_PassThrough(benchmark::State& state) {
    runMonitor(
        state, [](Settings&, AudioMonitor&) {}, true);
}
BENCHMARK(BM_PassThrough);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
