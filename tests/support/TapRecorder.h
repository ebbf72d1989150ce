/*
 * Collects what a capture tap receives into vectors guarded by one mutex, so a test can hand tap()
 * to an engine and read the results from its own thread. Each call appends every channel's frames
 * to that channel's vector and adds one entry to each of the three shape lists. So calls() counts
 * buffers, and the shape lists line up index by index.
 */
#pragma once

#include "app/platform/CaptureEngine.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace hushnow::test {

// Keeps everything a capture tap is given: the samples channel by channel
// and the shape of every buffer. Safe to read while the tap runs.
class TapRecorder {
public:
    CaptureEngine::Tap tap() {
        // The lambda captures this, so the recorder must outlive every engine that still calls the
        // tap.
        return [this](const AudioBufferView& buffer) {
            std::lock_guard lock(mutex_);
            // resize keeps the channels already stored. A later buffer with fewer channels leaves
            // the extra ones untouched, so channel lengths can differ.
            channels_.resize(static_cast<std::size_t>(buffer.channelCount));
            for (int c = 0; c < buffer.channelCount; ++c) {
                auto& channel = channels_[static_cast<std::size_t>(c)];
                channel.insert(channel.end(), buffer.channels[c], buffer.channels[c] + buffer.frameCount);
            }
            frameCounts_.push_back(buffer.frameCount);
            channelCounts_.push_back(buffer.channelCount);
            sampleRates_.push_back(buffer.sampleRate);
        };
    }

    std::size_t calls() const {
        std::lock_guard lock(mutex_);
        return frameCounts_.size();
    }
    std::size_t frames() const {
        std::lock_guard lock(mutex_);
        return channels_.empty() ? 0 : channels_.front().size();
    }
    std::vector<float> channel(int c) const {
        std::lock_guard lock(mutex_);
        return c < int(channels_.size()) ? channels_[static_cast<std::size_t>(c)] : std::vector<float>{};
    }
    std::vector<int> frameCounts() const {
        std::lock_guard lock(mutex_);
        return frameCounts_;
    }
    std::vector<int> channelCounts() const {
        std::lock_guard lock(mutex_);
        return channelCounts_;
    }
    std::vector<double> sampleRates() const {
        std::lock_guard lock(mutex_);
        return sampleRates_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        channels_.clear();
        frameCounts_.clear();
        channelCounts_.clear();
        sampleRates_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::vector<float>> channels_;
    std::vector<int> frameCounts_;
    std::vector<int> channelCounts_;
    std::vector<double> sampleRates_;
};

}  // namespace hushnow::test
