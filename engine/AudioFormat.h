#pragma once

namespace hushnow {

// The shape of the audio an engine delivers or expects: frames per second
// and channels per frame. Zero in either field means the format could not be
// read (no server, no device); the engine's lastError() says why.
struct AudioFormat {
    double sampleRate = 0;
    int channelCount = 0;

    bool isUsable() const { return sampleRate > 0 && channelCount > 0; }
    bool operator==(const AudioFormat&) const = default;
};

}  // namespace hushnow
