#pragma once

#include "dsp/LevelHistory.h"

#include "app/ui/style/WorkerCanvas.h"

#include <QPointF>
#include <QWidget>

#include <vector>

namespace hushnow {

// The envelopes drawn as a waveform mirrored about a centre line, the input's
// shape with (optionally) the compressor's output shape inside it.
class WaveformGraph : public QWidget {
    Q_OBJECT
public:
    explicit WaveformGraph(QWidget* parent = nullptr);

    // Linear amplitude of a level, at most 1; 0 in silence (-119 dB and below).
    static double amplitude(double levelDb);
    // The closed mirrored outline: along the top edge oldest to newest, back along the bottom.
    template <typename Level>
    static std::vector<QPointF> outline(const std::vector<LevelHistorySample>& history, int capacity, QSizeF size,
                                        Level level);

    void setHistory(std::vector<LevelHistorySample> history, int capacity);
    void setShowsOutput(bool showsOutput);
    bool showsOutput() const { return showsOutput_; }

    void paint(QPainter& painter, QSizeF size) const;
    // Fills an outline() in strips: as one path its many crossings per row
    // would cost about their square (see GraphPainting::fillAreaUnder).
    static void fillMirrored(QPainter& painter, const std::vector<QPointF>& outline, const QBrush& brush);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkerCanvas canvas_;
    std::vector<LevelHistorySample> history_;
    int capacity_ = LevelHistory::monitorCapacity;
    bool showsOutput_ = false;
};

}  // namespace hushnow

#include "app/ui/graphs/LevelScopeMapping.h"

namespace hushnow {

template <typename Level>
std::vector<QPointF> WaveformGraph::outline(const std::vector<LevelHistorySample>& history, int capacity, QSizeF size,
                                            Level level) {
    const int n = static_cast<int>(history.size());
    const double mid = size.height() / 2;
    std::vector<QPointF> points;
    points.reserve(2 * history.size() + 1);
    if (n == 0) return points;
    points.emplace_back(LevelScopeMapping::x(0, n, capacity, size.width()), mid);
    for (int j = 0; j < n; ++j)
        points.emplace_back(LevelScopeMapping::x(j, n, capacity, size.width()),
                            mid - mid * amplitude(level(history[static_cast<std::size_t>(j)])));
    for (int j = n - 1; j >= 0; --j)
        points.emplace_back(LevelScopeMapping::x(j, n, capacity, size.width()),
                            mid + mid * amplitude(level(history[static_cast<std::size_t>(j)])));
    return points;
}

}  // namespace hushnow
