#pragma once

#include "dsp/SpectrumFrame.h"

#include "app/ui/graphs/KeptLayer.h"
#include "app/ui/graphs/KeptLabels.h"
#include "app/ui/style/WorkerCanvas.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace hushnow {

class Settings;

// The spectrum on a logarithmic axis, shaded where the detector listens, with
// the trained profiles' shape or the side-chain filter's response over it.
class SpectrumGraph : public QWidget {
    Q_OBJECT
public:
    using FilterResponse = std::function<double(double hz)>;

    explicit SpectrumGraph(Settings& settings, QWidget* parent = nullptr);

    void setFrame(std::optional<SpectrumFrame> frame);
    void setCombinedWeights(std::optional<std::vector<float>> weights);
    void setFilterResponse(FilterResponse response);
    const FilterResponse& filterResponse() const { return response_; }
    void setCompact(bool compact);
    // Also paints what the parents show under the graph (the brush of the
    // nearest one that fills its background), so the graph is opaque and
    // they are not repainted under it at every frame. Only for a graph whose
    // parents up to that one paint nothing themselves.
    void setPaintsUnderlay(bool paints);
    // Told by the mark it sets: an opaque graph paints its underlay.
    bool paintsUnderlay() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    bool isCompact() const { return compact_; }

    void paint(QPainter& painter, QSizeF size) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkerCanvas canvas_;
    // The card, the shading of what the detector hears and the decade lines,
    // which change only with the settings and weights; kept while painting.
    mutable KeptLayer backdrop_;
    // The trained profile or the filter's response, over the spectrum.
    mutable KeptLayer curve_;
    mutable KeptLabels labels_;
    Settings& settings_;
    std::optional<SpectrumFrame> frame_;
    std::optional<std::vector<float>> weights_;
    FilterResponse response_;
    bool compact_ = false;
};

}  // namespace hushnow
