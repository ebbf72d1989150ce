#pragma once

#include <QImage>
#include <QSizeF>

#include <functional>
#include <vector>

class QPainter;

namespace hushnow {

// A layer of a live graph that stays put from frame to frame (the card, the
// grid and the shading under the traces; the filter's curve over them):
// drawn once into a kept image and put on every frame in one copy or blend,
// redrawn only when what it depends on changes.
class KeptLayer {
public:
    // Puts the picture `draw` makes of an area `size` at the top left of
    // `painter`'s device, in place of what was there (the bottom layer, so a
    // painter need not clear its device first). `key` holds every value the
    // picture depends on besides the size and the device's pixel ratio;
    // `draw` runs only when one of them differs from the last call.
    void putUnder(QPainter& painter, QSizeF size, std::vector<double> key, const std::function<void(QPainter&)>& draw);
    // The same for a layer over what is there, blended onto it.
    void putOver(QPainter& painter, QSizeF size, std::vector<double> key, const std::function<void(QPainter&)>& draw);

private:
    const QImage& picture(const QPainter& painter, QSizeF size, std::vector<double> key,
                          const std::function<void(QPainter&)>& draw);

    QImage image_;
    QSizeF size_;
    std::vector<double> key_;
};

}  // namespace hushnow
