#pragma once

#include "app/ui/graphs/KeptLabels.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <optional>

namespace hushnow {

// The live room level as a dashed line across the envelope preview, on the
// preview's scale (0 dB at the top, -72 dB and below at the bottom). Absent
// in silence. It lies over the preview and takes no clicks.
class RoomMarker : public QWidget {
    Q_OBJECT
public:
    // The line's and the label's share of the palette's text colour.
    static constexpr double lineOpacity = 0.55;
    static constexpr double labelOpacity = 0.75;

    explicit RoomMarker(QWidget* parent = nullptr);

    // The colour the marker is drawn in: the palette's text colour.
    static QColor ink(const QPalette& palette);

    // Where the line sits in an area `height` tall, or none in silence (-119 dB and below).
    static std::optional<double> markerY(double envelopeDb, double height);

    void setEnvelopeDb(double envelopeDb);
    double envelopeDb() const { return envelopeDb_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The band a line at `y` covers with its label.
    QRect strip(double y) const;

    double envelopeDb_ = -120;
    KeptLabels label_;  // shaped once: the line moves with the room at every tick
};

}  // namespace hushnow
