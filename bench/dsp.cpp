// Cost of the signal core on a 48 kHz signal, in the block sizes the
// detection path uses (256-frame chunks of 512-frame buffers).
#include "dsp/AWeighting.h"
#include "dsp/BiquadCascade.h"
#include "dsp/DetectionFilter.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace hushnow;

// 48 kHz audio, processed in 256-frame chunks taken from 512-frame buffers.
constexpr double sampleRate = 48000;
constexpr int chunk = 256;
constexpr int buffer = 512;

// A voice-like mix: a few partials plus noise, about −12 dBFS.
std::vector<float> signal(int count) {
    std::vector<float> x(count);
    // A fixed seed gives every run the same input.
    unsigned seed = 12345;
    for (int n = 0; n < count; ++n) {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        const double t = n / sampleRate;
        // seed >> 9 is below 2^23, so it fits in an int; % 2001 − 1000 spans −1000..1000, giving
        // noise of ±0.05 on top of partials whose peaks add up to at most 0.3.
        x[n] = float(0.15 * std::sin(2 * std::numbers::pi * 220 * t) + 0.1 * std::sin(2 * std::numbers::pi * 1250 * t) +
                     0.05 * std::sin(2 * std::numbers::pi * 5100 * t) + 0.05 * (int(seed >> 9) % 2001 - 1000) / 1000.0);
    }
    return x;
}

// Seconds per sample; shown with an SI prefix (n = nanoseconds).
benchmark::Counter perSample(int samples) {
    // The rate counter divides samples × iterations by elapsed time, and kInvert turns that into
    // seconds per sample.
    return benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EnvelopeFollower(benchmark::State& state, DetectorMode mode) {
    // One chunk is reused on every iteration, and the follower's state carries over between
    // iterations.
    const auto x = signal(chunk);
    EnvelopeFollower follower;
    follower.configure(sampleRate, mode, 20, 400, 300);
    for (auto _ : state) benchmark::DoNotOptimize(follower.process(x.data(), chunk));
    state.counters["time_per_sample"] = perSample(chunk);
}
// Registers one benchmark for each detector mode.
BENCHMARK_CAPTURE(BM_EnvelopeFollower, rms, DetectorMode::rms);
BENCHMARK_CAPTURE(BM_EnvelopeFollower, peak, DetectorMode::peak);

void BM_DetectionFilter(benchmark::State& state) {
    const auto input = signal(chunk);
    std::vector<float> x(chunk);
    DetectionFilter filter;
    // range(0) is the number of sections per side: runs use 1 and 4.
    filter.configure(DetectionFilterMode::voice, 0, 0, int(state.range(0)), sampleRate);
    for (auto _ : state) {
        // The filter works in place, so each iteration restores the input instead of filtering its
        // own output again.
        std::copy(input.begin(), input.end(), x.begin());
        filter.process(x.data(), chunk);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.counters["time_per_sample"] = perSample(chunk);
}
BENCHMARK(BM_DetectionFilter)->ArgName("sectionsPerSide")->Arg(1)->Arg(4);

void BM_AWeighting(benchmark::State& state) {
    const auto input = signal(chunk);
    std::vector<float> x(chunk);
    BiquadCascade weighting;
    // Coefficients for 48 kHz, with the filter state cleared before timing.
    weighting.setCoefficientsAndReset(AWeighting::sections(sampleRate));
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), x.begin());
        weighting.process(x.data(), chunk);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.counters["time_per_sample"] = perSample(chunk);
}
BENCHMARK(BM_AWeighting);

void BM_SpectrumAnalyze(benchmark::State& state) {
    // One ring's worth of samples is appended once, and every analysis runs on the same contents.
    const auto x = signal(SpectrumAnalyzer::ringSize);
    SpectrumAnalyzer analyzer;
    analyzer.setEnabled(true);
    analyzer.append(x.data(), int(x.size()));
    for (auto _ : state) benchmark::DoNotOptimize(analyzer.analyze(sampleRate));
}
BENCHMARK(BM_SpectrumAnalyze)->Unit(benchmark::kMicrosecond);

void BM_SpectrumBandPowers(benchmark::State& state) {
    const auto x = signal(SpectrumAnalyzer::ringSize);
    SpectrumAnalyzer analyzer;
    analyzer.setEnabled(true);
    analyzer.append(x.data(), int(x.size()));
    // Reused on every iteration; analyzeBandPowers writes into it.
    SpectrumAnalyzer::BandPowers powers;
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyzer.analyzeBandPowers(sampleRate, powers));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpectrumBandPowers)->Unit(benchmark::kMicrosecond);

// One 512-frame buffer as the detection path runs it outside trained mode:
// A-weighting, then per 256-frame chunk the raw follower, the side-chain
// filter (2 sections per side) and the detector follower.
void BM_DetectionChain(benchmark::State& state) {
    const auto mono = signal(buffer);
    std::vector<float> weighted(buffer);
    BiquadCascade weighting;
    weighting.setCoefficientsAndReset(AWeighting::sections(sampleRate));
    DetectionFilter filter;
    filter.configure(DetectionFilterMode::voice, 0, 0, 2, sampleRate);
    EnvelopeFollower raw, detector;
    for (auto* f : {&raw, &detector}) f->configure(sampleRate, DetectorMode::rms, 20, 400, 300);

    for (auto _ : state) {
        std::copy(mono.begin(), mono.end(), weighted.begin());
        weighting.process(weighted.data(), buffer);
        // Two passes over the 512-frame buffer, at offsets 0 and 256.
        for (int offset = 0; offset < buffer; offset += chunk) {
            float* c = weighted.data() + offset;
            benchmark::DoNotOptimize(raw.process(c, chunk));
            // The raw follower reads the weighted chunk before the filter overwrites it in place;
            // the detector then reads the filtered chunk.
            filter.process(c, chunk);
            benchmark::DoNotOptimize(detector.process(c, chunk));
        }
        benchmark::ClobberMemory();
    }
    // Seconds of audio handled per second of work.
    state.counters["x_realtime"] =
        benchmark::Counter(buffer / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["time_per_sample"] = perSample(buffer);
}
BENCHMARK(BM_DetectionChain)->Unit(benchmark::kMicrosecond);

}  // namespace
