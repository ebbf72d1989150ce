#pragma once

namespace hushnow {

// One buffer of deinterleaved 32-bit float audio that an engine lends to a
// callback for the duration of the call: channels[c][i] is frame i of
// channel c. The engine owns the memory; a callback must not keep the
// pointers. A capture tap reads it; a render callback fills every channel.
struct AudioBufferView {
    float* const* channels = nullptr;
    int channelCount = 0;
    int frameCount = 0;
    double sampleRate = 0;
};

}  // namespace hushnow
