#pragma once

#include "engine/AudioFormat.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace hushnow {

// A sine wave made up on the spot, the same on every channel.
struct GeneratedSignal {
    double frequencyHz = 1000;
    double levelDb = -20;  // peak level in dBFS
    double sampleRate = 48000;
    int channelCount = 1;
    std::optional<double> durationSeconds;  // endless when absent
};

// What a simulated microphone hears: a sound file (any rate and channel
// count libsndfile reads) or a generated signal.
class SimulatedInput {
public:
    static SimulatedInput soundFile(std::string path);
    static SimulatedInput signal(GeneratedSignal signal);

    // An open input, read by one thread at a time.
    class Source {
    public:
        virtual ~Source() = default;
        virtual AudioFormat format() const = 0;
        // Up to `frames` interleaved frames; fewer only at the end.
        virtual int read(float* interleaved, int frames) = 0;
        // Back to the start; false when that is not possible.
        virtual bool rewind() = 0;
    };

    // Opens the input; nothing when it cannot be read, with the reason in
    // `error`.
    std::unique_ptr<Source> open(std::string& error) const;

private:
    explicit SimulatedInput(std::variant<std::string, GeneratedSignal> what) : what_(std::move(what)) {}

    std::variant<std::string, GeneratedSignal> what_;
};

}  // namespace hushnow
