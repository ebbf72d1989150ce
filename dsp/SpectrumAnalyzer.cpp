#include "dsp/SpectrumAnalyzer.h"

#include "dsp/FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hushnow {
namespace {

// Hann window scaled so its mean square is 1.
constexpr double windowScale = 0.8165;
// The FFT's bins are turned into |X[k]| / 256 with X the plain DFT of the
// windowed block (twice the DFT times 1/512, the scale the levels and the
// trained profiles are defined in).
constexpr float magnitudeScale = 1.0f / 256.0f;
constexpr float magnitudeFloor = 1e-7f;

// Bin index of a frequency, integer part, kept in a range that cannot overflow.
int binIndex(double hz, double binWidth) {
    const double bin = hz / binWidth;
    if (!(bin > 0)) return 0;
    return int(std::min(bin, 1e6));
}

double sumOfSquares(const float* magnitudes, int first, int last) {
    double sum = 0;
    for (int j = first; j <= last; ++j) sum += double(magnitudes[j]) * double(magnitudes[j]);
    return sum;
}

// Power of the bins between two frequencies in dB; bins on an edge count.
double bandLevelDb(const float* magnitudes, double fromHz, double toHz, double binWidth) {
    constexpr int lastBin = SpectrumAnalyzer::binCount - 1;
    const int s = binIndex(fromHz, binWidth);
    int e = binIndex(toHz, binWidth);
    if (e > lastBin - 1) {
        if (s >= SpectrumAnalyzer::binCount) return -120;
        e = lastBin;
    } else if (e < std::max(s, 1)) {
        return -120;
    }
    return 10 * std::log10(std::max(sumOfSquares(magnitudes, std::max(s, 1), e), 1e-14));
}

void bandPowers(const float* magnitudes, double binWidth, SpectrumAnalyzer::BandPowers& powers) {
    constexpr int lastBin = SpectrumAnalyzer::binCount - 1;
    const auto& edges = DetectionBands::edges();
    for (int i = 0; i < DetectionBands::count; ++i) {
        const double lo = edges[i];
        const double hi = edges[i + 1];
        const int s = binIndex(lo, binWidth);
        int e = binIndex(hi, binWidth);
        const bool inOneGap = e > lastBin - 1 ? s >= SpectrumAnalyzer::binCount : e < std::max(s, 1);
        if (inOneGap) {
            const int c = std::clamp(binIndex((lo + hi) / 2, binWidth), 1, lastBin);
            powers[i] = double(magnitudes[c]) * double(magnitudes[c]);
        } else {
            powers[i] = sumOfSquares(magnitudes, std::max(s, 1), std::min(e, lastBin));
        }
    }
}

}  // namespace

struct SpectrumAnalyzer::Fft {
    float* windowed = nullptr;          // FFTW-aligned, fftSize
    fftwf_complex* spectrum = nullptr;  // FFTW-aligned, binCount + 1
    fftwf_plan plan = nullptr;

    Fft() {
        std::lock_guard planner(fftwPlannerMutex());
        windowed = fftwf_alloc_real(fftSize);
        spectrum = fftwf_alloc_complex(binCount + 1);
        if (windowed && spectrum) {
            std::fill_n(windowed, fftSize, 0.0f);
            plan = fftwf_plan_dft_r2c_1d(fftSize, windowed, spectrum, FFTW_ESTIMATE);
        }
    }
    ~Fft() {
        std::lock_guard planner(fftwPlannerMutex());
        if (plan) fftwf_destroy_plan(plan);
        fftwf_free(spectrum);
        fftwf_free(windowed);
    }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
};

SpectrumAnalyzer::SpectrumAnalyzer()
    : window_(fftSize),
      fft_(std::make_unique<Fft>()),
      magnitudes_(binCount),
      ring_(std::make_unique<std::atomic<float>[]>(ringSize)) {
    for (int i = 0; i < ringSize; ++i) ring_[i].store(0.0f, std::memory_order_relaxed);
    for (int n = 0; n < fftSize; ++n)
        window_[n] = float(windowScale * (1 - std::cos(2 * std::numbers::pi * n / fftSize)));
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::append(const float* samples, int count) {
    if (!isEnabled() || count <= 0) return;
    // Only the last ringSize samples can survive; skip the rest but count
    // them as written.
    const std::uint64_t before = written_.load(std::memory_order_relaxed);
    int skipped = 0;
    if (count > ringSize) {
        skipped = count - ringSize;
        samples += skipped;
        count = ringSize;
    }
    std::uint64_t at = before + static_cast<std::uint64_t>(skipped);
    const std::uint64_t end = at + static_cast<std::uint64_t>(count);
    // Announced before the samples land, and each sample stored with
    // release ordering (a plain store on x86), so a reader that sees any of
    // them also sees that its window may be overwritten.
    writing_.store(end, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i, ++at) ring_[at % ringSize].store(samples[i], std::memory_order_release);
    written_.store(end, std::memory_order_release);
}

bool SpectrumAnalyzer::copyLatestWindow() {
    float* windowed = fft_->windowed;
    constexpr int attempts = 4;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::uint64_t end = written_.load(std::memory_order_acquire);
        if (end == 0) return false;
        // Before the ring has a whole window the older part is still silence.
        const std::uint64_t start = end >= fftSize ? end - fftSize : 0;
        const int missing = static_cast<int>(fftSize - (end - start));
        std::fill_n(windowed, missing, 0.0f);
        for (std::uint64_t k = start; k < end; ++k)
            windowed[missing + static_cast<int>(k - start)] = ring_[k % ringSize].load(std::memory_order_acquire);
        // The writer overwrites slot k % ringSize when it writes sample
        // k + ringSize; the window is whole unless it got past start + ringSize.
        if (writing_.load(std::memory_order_relaxed) <= start + ringSize) return true;
    }
    return false;
}

bool SpectrumAnalyzer::transform() {
    if (!fft_->plan || !copyLatestWindow()) return false;

    float* windowed = fft_->windowed;
    const fftwf_complex* spectrum = fft_->spectrum;
    for (int n = 0; n < fftSize; ++n) windowed[n] *= window_[n];
    fftwf_execute_dft_r2c(fft_->plan, windowed, fft_->spectrum);

    // Bin 0 carries the DC term and the Nyquist term together, as one complex
    // value (DC real, Nyquist imaginary); both are real for a real input.
    const float dc = spectrum[0][0];
    const float nyquist = spectrum[binCount][0];
    magnitudes_[0] = std::sqrt(dc * dc + nyquist * nyquist) * magnitudeScale;
    for (int k = 1; k < binCount; ++k) {
        const float re = spectrum[k][0];
        const float im = spectrum[k][1];
        magnitudes_[k] = std::sqrt(re * re + im * im) * magnitudeScale;
    }
    return true;
}

std::optional<SpectrumFrame> SpectrumAnalyzer::analyze(double sampleRate) {
    if (!isEnabled() || !transform()) return std::nullopt;

    std::vector<float> db(binCount);
    for (int k = 0; k < binCount; ++k) {
        magnitudes_[k] = std::max(magnitudes_[k], magnitudeFloor);
        db[k] = float(20 * std::log10(double(magnitudes_[k])));
    }

    SpectrumFrame frame(std::move(db), sampleRate);
    const double binWidth = sampleRate / fftSize;
    frame.lowDb = bandLevelDb(magnitudes_.data(), 20, 250, binWidth);
    frame.voiceDb = bandLevelDb(magnitudes_.data(), 250, 4000, binWidth);
    frame.highDb = bandLevelDb(magnitudes_.data(), 4000, 16000, binWidth);
    BandPowers powers;
    bandPowers(magnitudes_.data(), binWidth, powers);
    frame.bandPowers.assign(powers.begin(), powers.end());
    return frame;
}

std::optional<SpectrumAnalyzer::BandPowers> SpectrumAnalyzer::analyzeBandPowers(double sampleRate) {
    BandPowers powers;
    if (!analyzeBandPowers(sampleRate, powers)) return std::nullopt;
    return powers;
}

bool SpectrumAnalyzer::analyzeBandPowers(double sampleRate, BandPowers& powers) {
    if (!transform()) return false;
    bandPowers(magnitudes_.data(), sampleRate / fftSize, powers);
    return true;
}

}  // namespace hushnow
