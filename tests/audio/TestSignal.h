/*
 * Builds multichannel sample buffers that tests own, and hands them out as AudioBufferView. Each
 * channel is its own vector. view() rebuilds a table of channel pointers, and the returned view
 * points into that table, so a view is usable only while the TestSignal lives and its channels
 * keep their size. The factory helpers give every channel the same content.
 */
#pragma once

#include "engine/AudioBufferView.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace hushnow::test {

// A captured buffer the test owns: `channels` channels of `frames` frames.
class TestSignal {
public:
    TestSignal(int channels, int frames) : samples_(static_cast<std::size_t>(channels)) {
        for (auto& channel : samples_) channel.assign(static_cast<std::size_t>(frames), 0.0f);
    }

    // Every channel holds `value` throughout.
    static TestSignal constant(float value, int frames = 512, int channels = 1) {
        TestSignal s(channels, frames);
        for (auto& channel : s.samples_) std::fill(channel.begin(), channel.end(), value);
        return s;
    }
    // A sine of peak `amplitude` on every channel, starting at frame `start`
    // of a continuous wave.
    static TestSignal sine(double hz, double amplitude, int frames, long start = 0, double sampleRate = 48000,
                           int channels = 1) {
        TestSignal s(channels, frames);
        for (auto& channel : s.samples_)
            for (int i = 0; i < frames; ++i)
                channel[static_cast<std::size_t>(i)] = static_cast<float>(
                    amplitude * std::sin(2 * std::numbers::pi * hz * double(start + i) / sampleRate));
        return s;
    }

    std::vector<float>& channel(int c) { return samples_[static_cast<std::size_t>(c)]; }
    // This reads only the first channel, so a signal needs at least one channel; the constructor
    // gives every channel the same length.
    int frames() const { return static_cast<int>(samples_.front().size()); }

    AudioBufferView view(double sampleRate = 48000) {
        pointers_.clear();
        for (auto& channel : samples_) pointers_.push_back(channel.data());
        return AudioBufferView{pointers_.data(), static_cast<int>(samples_.size()), frames(), sampleRate};
    }

private:
    std::vector<std::vector<float>> samples_;
    std::vector<float*> pointers_;
};

// 0.5 gives about -6.02 dB, and zero gives negative infinity.
inline double toDb(double linear) { return 20 * std::log10(linear); }

}  // namespace hushnow::test
