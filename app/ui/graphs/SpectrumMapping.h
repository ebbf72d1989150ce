#pragma once

#include "dsp/DetectionFilterMode.h"
#include "dsp/SpectrumFrame.h"

#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace hushnow {

// The arithmetic of the spectrum graph: a logarithmic frequency axis over
// 20 Hz ... 20 kHz, a level axis over -96 ... 0 dB, the spectrum's columns,
// the shading of what the detector hears and the overlay curves.
struct SpectrumMapping {
    static constexpr double minHz = 20;
    static constexpr double maxHz = 20000;
    static constexpr double floorDb = -96;
    static constexpr double ceilingDb = 0;
    static constexpr double silentDb = -140;
    static constexpr double filterSampleStep = 6;
    static constexpr std::array<double, 3> decades{100, 1000, 10000};

    static double x(double hz, double width);
    static double y(double levelDb, double height);
    // The frequency at a distance along the axis.
    static double frequencyAt(double u, double width);

    static double columnWidth(bool compact) { return compact ? 4 : 3; }
    // The loudest bin between two frequencies (the first bin is at least 1,
    // the last is clamped to the frame), or -140 when no bin lies there.
    static double columnMaximum(const SpectrumFrame& frame, double fromHz, double toHz);
    // One point per column at its left edge; empty for a frame without bins.
    static std::vector<QPointF> spectrumPoints(const SpectrumFrame& frame, double width, double height, double column);

    struct Shade {
        double left;
        double right;
        double opacity;
    };
    // What the detector hears, as accent-coloured spans over the full height.
    static std::vector<Shade> bandShading(DetectionFilterMode mode, const std::optional<std::vector<float>>& weights,
                                          double highpassHz, double lowpassHz, double width);
    // The trained profiles' weights as a curve: weight 1 at -6 dB, 0 at -90.
    static std::vector<QPointF> profileCurve(const std::vector<float>& weights, double width, double height);
    // The side-chain filter's response, its 0 dB line 12 dB below the top.
    static std::vector<QPointF> filterCurve(const std::function<double(double)>& responseDb, double width,
                                            double height);

    // "100", "1k", "10k".
    static QString labelText(double hz);
    static double labelX(double hz, double width);
};

}  // namespace hushnow
