#pragma once

#include "dsp/LevelHistory.h"

#include "app/ui/graphs/GraphBackdrop.h"
#include "app/ui/graphs/KeptLabels.h"
#include "app/ui/style/WorkerCanvas.h"

#include <QWidget>

#include <vector>

namespace hushnow {

class Settings;

// The level over time: the detector's envelope against the threshold recorded
// with each sample, what the side-chain removed, the part over the threshold
// and the trigger runs. `compact` is the control panel's small form.
class LevelScopeGraph : public QWidget {
    Q_OBJECT
public:
    explicit LevelScopeGraph(Settings& settings, QWidget* parent = nullptr);

    void setHistory(std::vector<LevelHistorySample> history, int capacity);
    void setCompact(bool compact);
    // Also paints what the parents show under the graph (the brush of the
    // nearest one that fills its background), so the graph is opaque and
    // they are not repainted under it at every frame. Only for a graph whose
    // parents up to that one paint nothing themselves.
    void setPaintsUnderlay(bool paints);
    // Told by the mark it sets: an opaque graph paints its underlay.
    bool paintsUnderlay() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    bool isCompact() const { return compact_; }

    // Paints into any device (the widget, or an image for tests and benchmarks).
    void paint(QPainter& painter, QSizeF size) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double stripHeight() const;  // of the trigger strip

    WorkerCanvas canvas_;
    // The card and grid, which move only when the floor does; kept while painting.
    mutable GraphBackdrop backdrop_;
    mutable KeptLabels labels_;
    Settings& settings_;
    std::vector<LevelHistorySample> history_;
    int capacity_ = LevelHistory::monitorCapacity;
    bool compact_ = false;
};

}  // namespace hushnow
