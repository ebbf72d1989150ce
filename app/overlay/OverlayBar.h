#pragma once

class QPainter;
class QRectF;

namespace hushnow {

// The sign's level bar: a track, a green-yellow-red fill up to the level and a
// white marker at the threshold, both measured from `floorDb` (an empty bar)
// to 0 dB (a full one).
struct OverlayBar {
    double level;      // dB
    double threshold;  // dB
    double floorDb;    // dB, drawn as an empty bar

    // How far along the bar the level and the threshold are, each 0 ... 1.
    double levelFraction() const;
    double thresholdFraction() const;

    // Left edge of the 3-wide marker in a bar `width` wide: its centre sits
    // on the threshold, so at the left end half of it is outside the bar.
    double markerLeft(double width) const;

    static constexpr double markerWidth = 3;

    // Draws the bar in `rect` with the fill `fillFraction` of the width (the
    // level fraction, or a value easing towards it).
    void paint(QPainter& painter, const QRectF& rect, double fillFraction) const;
    // The same in the high-contrast look: an outlined track, a white fill,
    // and the marker standing out above and below the bar, white edged in
    // black so it shows over the fill too.
    void paintHighContrast(QPainter& painter, const QRectF& rect, double fillFraction) const;

    // 0 ... 1 along the bar for `db`.
    double fraction(double db) const;
};

}  // namespace hushnow
