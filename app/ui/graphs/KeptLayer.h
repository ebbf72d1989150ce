#pragma once

#include <QImage>
#include <QSizeF>

#include <functional>
#include <vector>

class QPainter;

namespace hushnow {

// The layer under a scrolling graph that stays put from frame to frame (the
// card, the grid, the shading): drawn once into a kept image and put under
// every frame in one copy, redrawn only when what it depends on changes.
class GraphBackdrop {
public:
    // Puts the picture `draw` makes of an area `size` at the top left of
    // `painter`'s device, in place of what was there (it is the bottom layer,
    // so a painter need not clear its device first). `key` holds every value the picture depends on
    // besides the size and the device's pixel ratio; `draw` runs only when
    // one of them differs from the last call.
    void paint(QPainter& painter, QSizeF size, std::vector<double> key, const std::function<void(QPainter&)>& draw);

private:
    QImage image_;
    QSizeF size_;
    std::vector<double> key_;
};

}  // namespace hushnow
