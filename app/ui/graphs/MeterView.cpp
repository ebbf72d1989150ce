/*
 * Draws a level meter on AnimatedBar. setLevels stores the level, peak hold, threshold and floor;
 * a change of level or floor glides the bar to its new fraction, while a change of the marks alone
 * only asks for a repaint. paintEvent draws the track, the gradient bar at the animated width,
 * then both marks at the stored values, which do not animate.
 */
#include "app/ui/graphs/MeterView.h"

#include "app/ui/style/Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

constexpr double markWidth = 2;
constexpr int animationMs = 50;

}  // namespace

MeterView::MeterView(QWidget* parent) : AnimatedBar(animationMs, parent) {}

double MeterView::fraction(double levelDb, double floorDb) {
    if (std::isnan(levelDb)) return 0;
    // A floor at or above 0, or NaN, leaves no span, so the bar is either full or empty.
    if (!(floorDb < 0)) return levelDb >= 0 ? 1 : 0;  // no span to map into
    // E.g. floor -60 and level -15 give 45 / 60 = 0.75.
    return std::clamp((levelDb - floorDb) / (0 - floorDb), 0.0, 1.0);
}

double MeterView::barWidth(double levelDb, double floorDb, double width) {
    return std::max(fraction(levelDb, floorDb) * width, 0.0);
}

double MeterView::markX(double levelDb, double floorDb, double width) {
    // Shifted 1 pixel left so the 2-pixel mark straddles the level's x: 0.5 of 160 gives 79,
    // covering 79 ... 81; clamped at 0 on the left.
    return std::max(fraction(levelDb, floorDb) * width - 1, 0.0);
}

void MeterView::setLevels(double levelDb, double peakHoldDb, double thresholdDb, double floorDb) {
    const bool levelMoved = levelDb != levelDb_ || floorDb != floorDb_;
    const bool marksMoved = peakHoldDb != peakHoldDb_ || thresholdDb != thresholdDb_;
    levelDb_ = levelDb;
    peakHoldDb_ = peakHoldDb;
    thresholdDb_ = thresholdDb;
    floorDb_ = floorDb;
    // A level change is left to the glide; only the marks call update directly.
    if (levelMoved) glideTo(fraction(levelDb_, floorDb_));
    if (marksMoved) update();
}

QSize MeterView::sizeHint() const { return {160, 12}; }

void MeterView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double w = width(), h = height();

    paintTrack(p);

    const double barW = std::max(shownFraction() * w, 0.0);
    if (barW > 0) {
        // The gradient spans the bar's own width, so the red end always sits at the bar's tip and
        // the colours stretch as it moves.
        QLinearGradient gradient(0, 0, barW, 0);
        gradient.setColorAt(0.0, Theme::color(ThemeColor::green, pal));
        gradient.setColorAt(0.25, Theme::color(ThemeColor::green, pal));
        gradient.setColorAt(0.5, Theme::color(ThemeColor::yellow, pal));
        gradient.setColorAt(0.75, Theme::color(ThemeColor::orange, pal));
        gradient.setColorAt(1.0, Theme::color(ThemeColor::red, pal));
        fillBar(p, QRectF(0, 0, barW, h), gradient);
    }

    // The peak mark goes first, so the threshold mark covers it where they meet.
    p.fillRect(QRectF(markX(peakHoldDb_, floorDb_, w), 0, markWidth, h), Theme::color(ThemeColor::primary, pal, 0.6));
    p.fillRect(QRectF(markX(thresholdDb_, floorDb_, w), 0, markWidth, h), Theme::color(ThemeColor::accent, pal));
}

}  // namespace hushnow
