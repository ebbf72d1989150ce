/*
 * Maps decibel values onto the bar between floorDb and 0 dB and paints the bar in two looks. Each
 * look draws the track, a fill clamped to the bar's width, and the threshold marker placed by
 * markerLeft.
 */
#include "app/overlay/OverlayBar.h"

#include "app/overlay/OverlayPainting.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace hushnow {

void OverlayBar::paintHighContrast(QPainter& painter, const QRectF& rect, double fillFraction) const {
    OverlayPainting::outlinedCapsule(painter, rect);
    // The fill fraction is clamped to 0 ... 1, and a fill of zero width is not drawn at all.
    const double fillWidth = std::max(0.0, std::clamp(fillFraction, 0.0, 1.0) * rect.width());
    if (fillWidth > 0)
        OverlayPainting::capsule(painter, QRectF(rect.left(), rect.top(), fillWidth, rect.height()), Qt::white);
    // A reach of half the bar's height makes the marker twice the bar's height, standing out by
    // that much above and below. The black rectangle one pixel larger behind it gives the marker
    // its edge.
    const double reach = rect.height() / 2;
    const QRectF marker(rect.left() + markerLeft(rect.width()), rect.top() - reach, markerWidth,
                        rect.height() + 2 * reach);
    painter.fillRect(marker.adjusted(-1, -1, 1, 1), Qt::black);
    painter.fillRect(marker, Qt::white);
}

double OverlayBar::fraction(double db) const {
    const double span = 0 - floorDb;
    // A floor at or above 0 dB leaves no span: the bar is full at 0 dB and up.
    if (!(span > 0)) return db >= 0 ? 1.0 : 0.0;
    // Example: with floorDb at -60, a level of -21 gives (-21 + 60) / 60 = 0.65.
    const double f = (db - floorDb) / span;
    if (std::isnan(f)) return 0;
    return std::clamp(f, 0.0, 1.0);
}

double OverlayBar::levelFraction() const { return fraction(level); }

double OverlayBar::thresholdFraction() const { return fraction(threshold); }

double OverlayBar::markerLeft(double width) const { return thresholdFraction() * width - markerWidth / 2; }

void OverlayBar::paint(QPainter& painter, const QRectF& rect, double fillFraction) const {
    OverlayPainting::capsule(painter, rect, QColor::fromRgbF(1, 1, 1, 0.15f));
    const double fillWidth = std::max(0.0, std::clamp(fillFraction, 0.0, 1.0) * rect.width());
    if (fillWidth > 0) {
        const QRectF fill(rect.left(), rect.top(), fillWidth, rect.height());
        OverlayPainting::capsule(painter, fill, OverlayPainting::levelGradient(fill));
    }
    painter.fillRect(QRectF(rect.left() + markerLeft(rect.width()), rect.top(), markerWidth, rect.height()), Qt::white);
}

}  // namespace hushnow
