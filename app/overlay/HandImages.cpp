#include "app/overlay/HandImages.h"

#include "app/overlay/OverlayPainting.h"
#include "app/ui/style/Symbols.h"

#include <QPainter>

#include <cmath>

namespace hushnow {
namespace {

// A stepped scale is a whole number of these, for a given side and ratio.
double stepOf(double side, double dpr) { return 0.5 / std::max(1.0, side * dpr); }

}  // namespace

double HandImages::steppedScale(double scale, double side, double dpr) {
    const double step = stepOf(side, dpr);
    return std::round(scale / step) * step;
}

const HandImages::Kept& HandImages::kept(const QRectF& box, double scale, double symbolSize, double dpr) {
    if (box != box_ || dpr != dpr_) {
        byStep_.clear();
        box_ = box;
        dpr_ = dpr;
    }
    const long step = std::lround(scale / stepOf(box.width(), dpr));
    auto found = byStep_.find(step);
    if (found != byStep_.end()) return found->second;

    // The glyph may reach a little past its square; the image starts on a
    // whole device pixel, and the glyph keeps its exact place within it, so
    // the copy puts every pixel where drawing it directly would.
    const QPointF centre = box.center();
    const double reach = box.width() * scale * 0.6;
    const QPointF corner(std::floor((centre.x() - reach) * dpr) / dpr, std::floor((centre.y() - reach) * dpr) / dpr);
    const int side = static_cast<int>(std::ceil(2 * reach * dpr)) + 2;
    Kept k{QImage(side, side, QImage::Format_ARGB32_Premultiplied), corner};
    k.image.setDevicePixelRatio(dpr);
    k.image.fill(Qt::transparent);
    QPainter p(&k.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(centre - corner);
    p.scale(scale, scale);
    const QRectF square(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    Symbols::draw(p, square, symbolName_, OverlayPainting::white(1), symbolSize);
    p.end();
    return byStep_.emplace(step, std::move(k)).first->second;
}

void HandImages::draw(QPainter& painter, const QRectF& box, double scale, double opacity, double symbolSize) {
    const Kept& k = kept(box, scale, symbolSize, painter.device()->devicePixelRatio());
    const double before = painter.opacity();
    painter.setOpacity(before * opacity);
    painter.drawImage(k.at, k.image);
    painter.setOpacity(before);
}

}  // namespace hushnow
