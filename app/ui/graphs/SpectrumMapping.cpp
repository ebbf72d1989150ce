/*
 * Turns frequencies and levels into graph coordinates and builds the point lists and spans the
 * spectrum graph draws, all as stateless static functions. x places a frequency on a base-10
 * logarithmic axis from minHz to maxHz, y maps a level linearly from floorDb at the bottom to
 * ceilingDb at the top, and frequencyAt inverts x. spectrumPoints walks the width in columns and
 * asks columnMaximum for the loudest bin under each. bandShading, profileCurve and filterCurve
 * build the overlays from the detection mode, the band weights or a response function.
 */
#include "app/ui/graphs/SpectrumMapping.h"

#include "dsp/DetectionBands.h"

#include <algorithm>
#include <cmath>

namespace hushnow {

double SpectrumMapping::x(double hz, double width) {
    // A NaN frequency is treated as minHz, so it lands at 0. Example: 200 Hz across a width of 300
    // gives 300 * log10(10) / log10(1000) = 100.
    const double f = std::clamp(std::isnan(hz) ? minHz : hz, minHz, maxHz);
    return width * std::log10(f / minHz) / std::log10(maxHz / minHz);
}

double SpectrumMapping::y(double levelDb, double height) {
    // Example: -48 dB at a height of 96 gives 96 - 96 * 48 / 96 = 48, the middle; levels below
    // floorDb sit on the bottom edge.
    const double v = std::min(ceilingDb, std::max(levelDb, floorDb));
    return height - height * (v - floorDb) / (ceilingDb - floorDb);
}

double SpectrumMapping::frequencyAt(double u, double width) {
    // A zero, negative or NaN width returns minHz instead of dividing by it. Example: halfway
    // along, 20 * 1000^0.5 is about 632 Hz.
    if (!(width > 0)) return minHz;
    return minHz * std::pow(maxHz / minHz, u / width);
}

double SpectrumMapping::columnMaximum(const SpectrumFrame& frame, double fromHz, double toHz) {
    const double binWidth = frame.binWidth();
    const auto bins = static_cast<long long>(frame.magnitudesDb.size());
    if (!(binWidth > 0) || bins == 0) return silentDb;
    // Bin k covers k * binWidth onwards. Example: bins 10 Hz wide and a column from 95 to 130 Hz
    // read bins 9 to 13.
    const double firstD = std::floor(fromHz / binWidth), lastD = std::floor(toHz / binWidth);
    if (!std::isfinite(firstD) || !std::isfinite(lastD)) return silentDb;
    // Capping at 1e15 before the cast keeps huge frequencies from overflowing long long. Bin 0 is
    // never read.
    const long long first = std::max(static_cast<long long>(std::min(firstD, 1e15)), 1LL);
    // last is never below first, so a column narrower than one bin still reads that bin. A frame
    // with a single bin gives last 0 below first 1, the loop does not run, and the result is
    // silentDb.
    const long long last = std::min(std::max(static_cast<long long>(std::min(lastD, 1e15)), first), bins - 1);
    double loudest = silentDb;
    bool any = false;
    for (long long k = first; k <= last; ++k) {
        const double v = frame.magnitudesDb[static_cast<std::size_t>(k)];
        // The first bin read replaces silentDb rather than being compared with it, so a bin
        // quieter than -140 dB is still reported.
        loudest = any ? std::max(loudest, v) : v;
        any = true;
    }
    return any ? loudest : silentDb;
}

std::vector<QPointF> SpectrumMapping::spectrumPoints(const SpectrumFrame& frame, double width, double height,
                                                     double column) {
    std::vector<QPointF> points;
    if (frame.magnitudesDb.empty() || !(frame.binWidth() > 0) || !(column > 0)) return points;
    points.reserve(static_cast<std::size_t>(width / column) + 1);
    // The last column may reach past the width; its frequencies then exceed maxHz and
    // columnMaximum clamps them to the frame's last bin.
    for (double u = 0; u < width; u += column) {
        const double v = columnMaximum(frame, frequencyAt(u, width), frequencyAt(u + column, width));
        points.emplace_back(u, y(std::max(v, floorDb), height));
    }
    return points;
}

std::vector<SpectrumMapping::Shade> SpectrumMapping::bandShading(DetectionFilterMode mode,
                                                                 const std::optional<std::vector<float>>& weights,
                                                                 double highpassHz, double lowpassHz, double width) {
    std::vector<Shade> shades;
    auto span = [&](double fromHz, double toHz, double opacity) {
        const double left = x(fromHz, width);
        // Every span is at least one unit wide, so a band narrower than that stays visible.
        shades.push_back({left, std::max(x(toHz, width), left + 1), opacity});
    };
    switch (mode) {
        case DetectionFilterMode::trained: {
            if (!weights) break;
            const auto& edges = DetectionBands::edges();
            const std::size_t count = std::min<std::size_t>(weights->size(), DetectionBands::count);
            for (std::size_t i = 0; i < count; ++i) {
                const double w = (*weights)[i];
                // Weights at or below 0.01 are not shaded. Example: weight 0.5 gives opacity 0.5 *
                // 0.26 + 0.06 = 0.19; opacity reaches 1 only for weights above about 3.6.
                if (w > 0.01) span(edges[i], edges[i + 1], std::min(w * 0.26 + 0.06, 1.0));
            }
            break;
        }
        case DetectionFilterMode::voice:
            span(300, 3500, 0.12);
            break;
        case DetectionFilterMode::custom:
            // With the lowpass at or below the highpass, nothing is shaded.
            if (lowpassHz > highpassHz) span(highpassHz, lowpassHz, 0.12);
            break;
        case DetectionFilterMode::off:
            break;
    }
    return shades;
}

std::vector<QPointF> SpectrumMapping::profileCurve(const std::vector<float>& weights, double width, double height) {
    std::vector<QPointF> points;
    const auto& centers = DetectionBands::centers();
    const std::size_t count = std::min<std::size_t>(weights.size(), DetectionBands::count);
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(x(centers[i], width), y(weights[i] * 84.0 - 90, height));
    return points;
}

std::vector<QPointF> SpectrumMapping::filterCurve(const std::function<double(double)>& responseDb, double width,
                                                  double height) {
    std::vector<QPointF> points;
    if (!responseDb || !(width > 0)) return points;
    // Both ends are sampled: a width of 600 gives 101 points, from u = 0 to u = 600.
    for (double u = 0; u <= width; u += filterSampleStep)
        points.emplace_back(u, y(responseDb(frequencyAt(u, width)) - 12, height));
    return points;
}

QString SpectrumMapping::labelText(double hz) {
    // Values are truncated, not rounded: 1500 Hz reads "1k".
    if (hz < 1000) return QString::number(static_cast<long long>(hz));
    return QStringLiteral("%1k").arg(static_cast<long long>(hz / 1000));
}

// The fixed 20 Hz reference and three decades give the same place as x over the axis's range, but
// nothing here is clamped. Example: 1000 Hz lands at log10(50) / 3, about 0.566 of the width.
double SpectrumMapping::labelX(double hz, double width) { return std::log10(hz / 20) / 3 * width; }

}  // namespace hushnow
