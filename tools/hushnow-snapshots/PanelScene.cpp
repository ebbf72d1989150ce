/*
 * Feeds an AudioMonitor with synthetic talk, in place of a microphone, in simulated time.
 * StandInMicrophone only reports state from a Behaviour struct that the PanelScene owns and it
 * holds by reference. It never produces audio. PanelScene::play builds each 1/30 s buffer from one
 * cached voice period plus a little seeded hiss, hands it straight to the monitor and advances a
 * ManualClock. Settings and profiles live in a temporary folder that goes away with the scene.
 */
#include "tools/hushnow-snapshots/PanelScene.h"

#include "engine/AudioBufferView.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace hushnow::snapshots {

namespace {

constexpr double rate = 48000;
// 48000 / 1600 gives 30 ticks per second.
constexpr int framesPerTick = 1600;  // 1/30 s
// 48000 / 300 = 160 Hz.
constexpr int period = 300;          // a 160 Hz voice

class NoDevices final : public AudioDeviceService {
public:
    std::vector<AudioDeviceRecord> devices() override { return {}; }
    std::optional<std::uint32_t> defaultInputDevice() override { return std::nullopt; }
    std::optional<std::uint32_t> setBufferFrameSize(std::uint32_t, std::uint32_t) override { return std::nullopt; }
    std::optional<std::string> lastError() const override { return std::nullopt; }
};

// One period of a voiced sound: harmonics of 160 Hz shaped by two broad
// formants, scaled to an RMS of 1.
const std::vector<float>& voicePeriod() {
    // Built once on first use, then shared by every scene.
    static const std::vector<float> wave = [] {
        std::vector<double> w(period, 0.0);
        // Harmonics below 5 kHz: h = 1..31, since 31 × 160 = 4960 and 32 × 160 = 5120.
        for (int h = 1; h * 160.0 < 5000; ++h) {
            const double f = h * 160.0;
            // Each harmonic is weighted by formant bumps at 600 and 1800 Hz, plus a 0.05 floor,
            // then by 1/h. The phase offset h keeps the peaks from lining up.
            const double formants = std::exp(-std::pow(std::log2(f / 600), 2) * 2) +
                                    0.5 * std::exp(-std::pow(std::log2(f / 1800), 2) * 3) + 0.05;
            for (int i = 0; i < period; ++i) w[i] += formants / h * std::sin(2 * std::numbers::pi * h * i / period + h);
        }
        double sum = 0;
        for (double v : w) sum += v * v;
        const double rms = std::sqrt(sum / period);
        std::vector<float> out(period);
        // With RMS 1, a gain of 10^(dB/20) gives that RMS in dBFS. For example, -46 dB gives a
        // gain of about 0.005.
        for (int i = 0; i < period; ++i) out[i] = static_cast<float>(w[i] / rms);
        return out;
    }();
    return wave;
}

}  // namespace

AudioFormat StandInMicrophone::inputFormat() {
    // With no sound server, an empty format is reported.
    if (b_.serverUnreachable) return {};
    return {rate, 1};
}

std::optional<std::string> StandInMicrophone::start() {
    // A configured start error is returned and `running` stays false.
    if (b_.startError) return b_.startError;
    b_.running = true;
    return std::nullopt;
}

std::optional<std::string> StandInMicrophone::lastError() const {
    if (b_.serverUnreachable) return std::string("Connection refused");
    return b_.startError;
}

// `behaviour_` is declared before `monitor_`. So the Behaviour the microphone refers to is built
// first and destroyed last.
PanelScene::PanelScene(MicrophoneAuthorization permission, StandInMicrophone::Behaviour behaviour)
    : settings_(std::make_unique<Settings>(folder_.filePath("settings.json"))),
      permission_(permission),
      behaviour_(std::move(behaviour)),
      devices_(std::make_unique<NoDevices>()) {
    monitor_ = std::make_unique<AudioMonitor>(*settings_, std::make_unique<StandInMicrophone>(behaviour_), permission_,
                                              *devices_, clock_, folder_.filePath("profiles"));
}

void PanelScene::play(int ticks, const std::function<double(int)>& levelDb) {
    const std::vector<float>& voice = voicePeriod();
    // A fixed seed makes the hiss identical on every run.
    std::mt19937 rng(3);
    std::normal_distribution<float> hiss(0, 1);
    std::vector<float> buffer(framesPerTick);
    for (int t = 0; t < ticks; ++t) {
        // The level is read once per tick and converted to a linear gain for all 1600 frames.
        const float gain = static_cast<float>(std::pow(10.0, levelDb(t) / 20));
        // `sample_` lasts across calls to `play`, so the voice keeps its phase from one playback
        // to the next. The hiss at 0.0005 sits about -66 dBFS below full scale.
        for (int i = 0; i < framesPerTick; ++i, ++sample_)
            buffer[static_cast<std::size_t>(i)] =
                gain * voice[static_cast<std::size_t>(sample_ % period)] + 0.0005f * hiss(rng);
        float* channels[] = {buffer.data()};
        // Each tick flushes the detector setup before processing, then advances the clock by 1/30
        // s before pumping the monitor.
        monitor_->flushDetectorSetup();
        monitor_->process(AudioBufferView{channels, 1, framesPerTick, rate});
        clock_.advance(1.0 / 30);
        monitor_->pump();
    }
}

}  // namespace hushnow::snapshots
