#pragma once

#include "dsp/DetectionBands.h"
#include "dsp/SpectrumFrame.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace hushnow {

// Keeps the latest input samples in a ring and, on request, windows the most
// recent 2048 and turns them into 1024 magnitude bins.
//
// append runs on the audio thread and never waits: it writes the samples and
// then advances an atomic count of samples written. A query copies the latest
// window and then checks the count again; if the writer has meanwhile gone far
// enough to overwrite part of the window, it copies again (and after a few
// tries gives up for this query). The transform runs on the analyser's own
// work areas, so each analyser is queried from one thread at a time.
// Everything is allocated at construction.
class SpectrumAnalyzer {
public:
    static constexpr int fftSize = 2048;
    static constexpr int binCount = fftSize / 2;
    static constexpr int ringSize = 4096;
    using BandPowers = std::array<double, DetectionBands::count>;

    SpectrumAnalyzer();  // disabled, nothing received yet
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    // Whether append accepts samples and analyze answers. Turning it off keeps
    // the ring, so a later query answers from the old samples.
    bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }
    void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_release); }

    // Audio thread. Ignored while disabled; a block longer than the ring
    // simply overwrites the oldest samples.
    void append(const float* samples, int count);

    // The latest window as a frame: bins in dB (floor −140), the three broad
    // band levels and the detection band powers. None while disabled or
    // before any sample has arrived.
    std::optional<SpectrumFrame> analyze(double sampleRate);

    // Only the detection band powers, from the unfloored magnitudes; answers
    // whether enabled or not, none before any sample has arrived.
    std::optional<BandPowers> analyzeBandPowers(double sampleRate);
    // The same into the caller's array, for the audio thread: false (and
    // `powers` untouched) when there is nothing to analyse.
    bool analyzeBandPowers(double sampleRate, BandPowers& powers);

private:
    bool transform();         // fills magnitudes_ from the latest window
    bool copyLatestWindow();  // into windowed_; false when nothing is there or it kept being overwritten

    std::vector<float> window_;
    // The transform's aligned work areas and plan; FFTW stays inside the
    // analyser's own source.
    struct Fft;
    std::unique_ptr<Fft> fft_;
    std::vector<float> magnitudes_;

    // Each sample is an atomic (relaxed; plain loads and stores on the
    // machines we run on) so that a torn read is detected, not undefined.
    std::unique_ptr<std::atomic<float>[]> ring_;
    std::atomic<std::uint64_t> writing_{0};  // samples appended, ever, counting the block being written
    std::atomic<std::uint64_t> written_{0};  // samples appended, ever

    std::atomic<bool> enabled_{false};
};

}  // namespace hushnow
