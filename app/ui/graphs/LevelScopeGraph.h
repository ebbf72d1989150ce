#pragma once

#include "dsp/LevelHistory.h"

#include "app/ui/graphs/KeptLayer.h"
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
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double stripHeight() const;  // of the trigger strip
    // All but the scale's labels; the traces only as far as they show in
    // `area`, when given.
    void paintPicture(QPainter& painter, QSizeF size, const QRectF& area) const;
    void paintLabels(QPainter& painter, QSizeF size) const;
    // What scrolls in at the right, and what must be drawn again at the left
    // (the card's corner, the first samples and the labels).
    QRegion scrolledIn(int shift) const;
    // The right edge of the scale's labels, at the graph's left.
    static constexpr int labelsRight = 38;

    WorkerCanvas canvas_;
    // The card and grid, which move only when the floor does; kept while painting.
    mutable KeptLayer backdrop_;
    mutable KeptLabels labels_;
    Settings& settings_;
    std::vector<LevelHistorySample> history_;
    int capacity_ = LevelHistory::monitorCapacity;
    bool compact_ = false;

    // An opaque graph is scrolled on screen by whole pixels as the history
    // moves on and draws only what scrolled in. The traces are drawn
    // `shiftX_` (under a pixel) to the right of their exact place, so that
    // what scrolled and what is drawn new meet exactly; `originX_` (whole
    // pixels scrolled) keeps the fill strips and dashes in place on the
    // scrolling picture.
    double shiftX_ = 0;
    long long originX_ = 0;
};

}  // namespace hushnow
