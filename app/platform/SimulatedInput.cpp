/*
 * Opens a SimulatedInput as a readable Source. A sound-file path becomes a source backed by
 * AudioFileReader, and a generated signal becomes a sine source computed from the frame number.
 * open chooses by which alternative the variant holds. When opening fails, open returns null and
 * puts the reason in the error string. Sources hand out interleaved frames and can be rewound to
 * play again.
 */
#include "app/platform/SimulatedInput.h"

#include "app/platform/AudioFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace hushnow {
namespace {

// Each call goes straight to the reader, which open has already opened before the source is handed
// out.
class FileSource final : public SimulatedInput::Source {
public:
    AudioFileReader reader;

    AudioFormat format() const override { return reader.format(); }
    int read(float* interleaved, int frames) override { return static_cast<int>(reader.read(interleaved, frames)); }
    bool rewind() override { return reader.rewind(); }
};

class SineSource final : public SimulatedInput::Source {
public:
    // The amplitude is 10^(dB/20), so -20 dBFS gives 0.1. The end frame is the duration times the
    // rate, rounded: 0.5 s at 48000 gives 24000. With no duration it is INT64_MAX, so reads are
    // never short.
    explicit SineSource(const GeneratedSignal& signal)
        : signal_(signal),
          amplitude_(std::pow(10.0, signal.levelDb / 20.0)),
          endFrame_(signal.durationSeconds ? std::llround(*signal.durationSeconds * signal.sampleRate) : INT64_MAX) {}

    AudioFormat format() const override { return AudioFormat{signal_.sampleRate, signal_.channelCount}; }

    int read(float* interleaved, int frames) override {
        // Clamped to the frames left. With the end at 24000, frame_ at 23800 and 512 asked, it
        // returns 200; after that it returns 0.
        const auto count = static_cast<int>(std::min<std::int64_t>(frames, endFrame_ - frame_));
        // Radians per frame: 1000 Hz at 48000 gives about 0.131.
        const double step = 2.0 * std::numbers::pi * signal_.frequencyHz / signal_.sampleRate;
        for (int i = 0; i < count; ++i) {
            // From the frame number, not a running phase, so that long runs
            // do not drift.
            const double phase = std::fmod(static_cast<double>(frame_ + i) * step, 2.0 * std::numbers::pi);
            const auto value = static_cast<float>(amplitude_ * std::sin(phase));
            for (int c = 0; c < signal_.channelCount; ++c) interleaved[i * signal_.channelCount + c] = value;
        }
        frame_ += count;
        return count;
    }

    // Always possible, since the wave is computed rather than read.
    bool rewind() override {
        frame_ = 0;
        return true;
    }

private:
    GeneratedSignal signal_;
    double amplitude_;
    std::int64_t endFrame_;
    std::int64_t frame_ = 0;
};

}  // namespace

SimulatedInput SimulatedInput::soundFile(std::string path) { return SimulatedInput(std::move(path)); }

SimulatedInput SimulatedInput::signal(GeneratedSignal signal) { return SimulatedInput(signal); }

std::unique_ptr<SimulatedInput::Source> SimulatedInput::open(std::string& error) const {
    if (const auto* path = std::get_if<std::string>(&what_)) {
        auto source = std::make_unique<FileSource>();
        if (auto failure = source->reader.open(*path)) {
            error = *failure;
            return nullptr;
        }
        return source;
    }
    const auto& signal = std::get<GeneratedSignal>(what_);
    // Written as !(x > 0) so that NaN is refused too. A zero rate would also make the step a
    // division by zero.
    if (!(signal.sampleRate > 0) || signal.channelCount <= 0) {
        error = "the generated signal needs a sample rate and at least one channel";
        return nullptr;
    }
    return std::make_unique<SineSource>(signal);
}

}  // namespace hushnow
