#include "dsp/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace hushnow {
namespace {

constexpr int N = SpectrumAnalyzer::fftSize;
constexpr double hann = 0.8165;  // window scale

// A sine (or cosine) whose period divides the FFT size, starting at phase 0
// at a multiple of N so that the analysed window starts at phase 0 too.
std::vector<float> tone(int bin, double amplitude, int count, bool cosine = false) {
    std::vector<float> x(count);
    for (int n = 0; n < count; ++n) {
        const double phase = 2 * std::numbers::pi * bin * n / N;
        x[n] = float(amplitude * (cosine ? std::cos(phase) : std::sin(phase)));
    }
    return x;
}

std::vector<float> noise(int count, unsigned seed = 7) {
    std::vector<float> x(count);
    for (auto& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int(seed >> 8) % 2001 - 1000) / 2000.0f;
    }
    return x;
}

double power(float db) { return std::pow(10.0, double(db) / 10); }

double levelOfBins(const SpectrumFrame& f, int first, int last) {
    double sum = 0;
    for (int j = first; j <= last; ++j) sum += power(f.magnitudesDb[j]);
    return 10 * std::log10(sum);
}

class Analyzer : public ::testing::Test {
protected:
    Analyzer() { analyzer.setEnabled(true); }
    void feed(const std::vector<float>& x) { analyzer.append(x.data(), int(x.size())); }
    SpectrumAnalyzer analyzer;
};

TEST(SpectrumAnalyzer, NewOrDisabledAnalyzerGivesNothing) {
    SpectrumAnalyzer a;
    EXPECT_FALSE(a.isEnabled());
    EXPECT_FALSE(a.analyze(48000));
    EXPECT_FALSE(a.analyzeBandPowers(48000));
    const auto x = noise(2048);
    a.append(x.data(), 2048);  // ignored while disabled
    EXPECT_FALSE(a.analyzeBandPowers(48000));
    a.setEnabled(true);
    EXPECT_FALSE(a.analyze(48000));
}

TEST_F(Analyzer, EmptyAppendDoesNotPrime) {
    const float x = 1;
    analyzer.append(&x, 0);
    analyzer.append(&x, -3);
    EXPECT_FALSE(analyzer.analyze(48000));
    SpectrumAnalyzer::BandPowers powers{};
    powers[0] = 42;
    EXPECT_FALSE(analyzer.analyzeBandPowers(48000, powers));
    EXPECT_EQ(powers[0], 42);
}

TEST_F(Analyzer, TenSamplesGiveAWindowOfMostlyZeros) {
    feed(std::vector<float>(10, 1.0f));
    const auto frame = analyzer.analyze(48000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->magnitudesDb.size(), 1024u);
    EXPECT_EQ(frame->sampleRate, 48000);
    // The ten samples sit at the window's tapered end.
    for (float db : frame->magnitudesDb) EXPECT_LT(db, -90);
    for (float db : frame->magnitudesDb) EXPECT_GE(db, -140);
}

TEST_F(Analyzer, SineAtABinCentreHasItsKnownLevel) {
    const double amplitude = 0.5;
    const int bin = 64;  // 1500 Hz at 48 kHz
    feed(tone(bin, amplitude, 2 * N));
    const auto frame = analyzer.analyze(48000);
    ASSERT_TRUE(frame);
    // |X[k]| / 256 with X the DFT of the windowed block: the Hann window puts
    // c·N·A/2 in the tone's bin and half that in each neighbour.
    const double centre = hann * N * amplitude / 2 / 256;
    EXPECT_NEAR(frame->magnitudesDb[bin], 20 * std::log10(centre), 1e-3);
    EXPECT_NEAR(frame->magnitudesDb[bin - 1], 20 * std::log10(centre / 2), 1e-3);
    EXPECT_NEAR(frame->magnitudesDb[bin + 1], 20 * std::log10(centre / 2), 1e-3);
    for (int k = 1; k < 1024; ++k) {
        if (std::abs(k - bin) > 1) {
            EXPECT_LT(frame->magnitudesDb[k], -100) << k;
        }
    }

    // Band levels: the whole tone is in the voice range.
    const double tonePower = centre * centre * 1.5;
    EXPECT_NEAR(frame->voiceDb, 10 * std::log10(tonePower), 1e-3);
    EXPECT_LT(frame->lowDb, -90);
    EXPECT_LT(frame->highDb, -90);
    // Detection band 20 (bins 55 … 68) holds it.
    ASSERT_EQ(frame->bandPowers.size(), 32u);
    EXPECT_NEAR(frame->bandPowers[20], tonePower, tonePower * 1e-4);
    EXPECT_LT(frame->bandPowers[19], 1e-9);
    EXPECT_LT(frame->bandPowers[21], 1e-9);
}

TEST_F(Analyzer, BinZeroPacksDcAndNyquistTogether) {
    // DC d and a cosine at bin 1023 (amplitude a): the window moves half of
    // the cosine into the Nyquist term, X[N/2] = −c·N·a/2, while X[0] = c·N·d.
    const double d = 0.25, a = 0.5;
    auto x = tone(N / 2 - 1, a, 2 * N, true);
    for (auto& v : x) v += float(d);
    feed(x);
    const auto frame = analyzer.analyze(48000);
    ASSERT_TRUE(frame);
    const double packed = std::hypot(hann * N * d, hann * N * a / 2) / 256;
    EXPECT_NEAR(frame->magnitudesDb[0], 20 * std::log10(packed), 1e-3);
}

TEST_F(Analyzer, BroadBandLevelsAt48kHzSumTheirBins) {
    feed(noise(3000));
    const auto frame = analyzer.analyze(48000);
    ASSERT_TRUE(frame);
    // Bins on a range boundary count in both ranges.
    EXPECT_NEAR(frame->lowDb, levelOfBins(*frame, 1, 10), 1e-3);
    EXPECT_NEAR(frame->voiceDb, levelOfBins(*frame, 10, 170), 1e-3);
    EXPECT_NEAR(frame->highDb, levelOfBins(*frame, 170, 682), 1e-3);
}

TEST_F(Analyzer, BandPowersAt48kHz) {
    feed(noise(3000));
    const auto frame = analyzer.analyze(48000);
    ASSERT_TRUE(frame);
    const auto& p = frame->bandPowers;
    // Bands 0 to 3 all lie inside the gap up to bin 1, and read it alone.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], power(frame->magnitudesDb[1]), p[i] * 1e-5) << i;
    // Band 20 spans bins 55 … 68; band 31 (12984 … 16000 Hz) bins 553 … 682.
    EXPECT_NEAR(10 * std::log10(p[20]), levelOfBins(*frame, 55, 68), 1e-3);
    EXPECT_NEAR(10 * std::log10(p[31]), levelOfBins(*frame, 553, 682), 1e-3);
}

TEST_F(Analyzer, At8kHzTheHighRangeIsEmptyAndTopBandsReadTheLastBin) {
    feed(noise(3000));
    const auto frame = analyzer.analyze(8000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->highDb, -120);
    EXPECT_NEAR(frame->voiceDb, levelOfBins(*frame, 64, 1023), 1e-3);  // 250 Hz is bin 64
    const auto& edges = DetectionBands::edges();
    const double last = power(frame->magnitudesDb[1023]);
    for (int i = 0; i < DetectionBands::count; ++i) {
        if (edges[i] >= 4000) {
            EXPECT_NEAR(frame->bandPowers[i], last, last * 1e-5) << i;
        }
    }
    // Band 25 (3707 … 4569 Hz) starts below 4000 and runs to the last bin.
    EXPECT_NEAR(10 * std::log10(frame->bandPowers[25]), levelOfBins(*frame, 949, 1023), 1e-3);
}

TEST_F(Analyzer, BandPowersQueryIgnoresEnabledAndTheFloor) {
    feed(std::vector<float>(N, 0.0f));
    const auto frame = analyzer.analyze(48000);
    ASSERT_TRUE(frame);
    // The frame measures from magnitudes floored at 1e-7.
    EXPECT_NEAR(frame->bandPowers[0], 1e-14, 1e-20);
    for (float db : frame->magnitudesDb) EXPECT_FLOAT_EQ(db, -140.0f);
    EXPECT_NEAR(frame->lowDb, 10 * std::log10(10e-14), 1e-4);

    analyzer.setEnabled(false);
    EXPECT_FALSE(analyzer.analyze(48000));
    const auto powers = analyzer.analyzeBandPowers(48000);
    ASSERT_TRUE(powers);
    for (double p : *powers) EXPECT_EQ(p, 0.0);
}

TEST_F(Analyzer, BothBandPowerQueriesAgreeWithTheFrame) {
    feed(noise(2500));
    const auto frame = analyzer.analyze(44100);
    const auto optional = analyzer.analyzeBandPowers(44100);
    SpectrumAnalyzer::BandPowers array{};
    ASSERT_TRUE(analyzer.analyzeBandPowers(44100, array));
    ASSERT_TRUE(frame && optional);
    for (int i = 0; i < DetectionBands::count; ++i) {
        EXPECT_EQ((*optional)[i], array[i]) << i;
        EXPECT_EQ(frame->bandPowers[i], array[i]) << i;  // noise never reaches the floor
    }
}

TEST_F(Analyzer, AnalysesTheLatestWindowWhateverTheBlockSizes) {
    const auto x = noise(5000, 11);
    feed(x);  // longer than the ring
    SpectrumAnalyzer chunked, latestOnly;
    chunked.setEnabled(true);
    latestOnly.setEnabled(true);
    for (int offset = 0; offset < 5000; offset += 300) chunked.append(x.data() + offset, std::min(300, 5000 - offset));
    latestOnly.append(x.data() + 5000 - N, N);

    const auto expected = latestOnly.analyze(48000)->magnitudesDb;
    EXPECT_EQ(analyzer.analyze(48000)->magnitudesDb, expected);
    EXPECT_EQ(chunked.analyze(48000)->magnitudesDb, expected);
}

TEST_F(Analyzer, DisablingKeepsTheRingAndIgnoresNewSamples) {
    const auto before = noise(N, 3);
    feed(before);
    const auto expected = analyzer.analyze(48000)->magnitudesDb;
    analyzer.setEnabled(false);
    feed(noise(N, 4));
    analyzer.setEnabled(true);
    EXPECT_EQ(analyzer.analyze(48000)->magnitudesDb, expected);
}

}  // namespace
}  // namespace hushnow
