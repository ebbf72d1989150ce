/*
 * Drives an orange gain-reduction bar on AnimatedBar: setReduction stores the reduction and its
 * full-scale value, turns them into a 0 ... 1 fraction and hands that to glideTo, and paintEvent
 * draws the track and then a bar anchored at the right edge, as wide as shownFraction gives.
 */
#include "app/ui/graphs/GainReductionMeter.h"

#include "app/ui/style/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

constexpr int animationMs = 60;

}  // namespace

GainReductionMeter::GainReductionMeter(QWidget* parent) : AnimatedBar(animationMs, parent) {}

// A NaN reduction and a maxDb that is zero, negative or NaN all give 0, since !(maxDb > 0) is also
// true for NaN; otherwise, e.g. 6 of 24 dB gives 0.25 and 30 of 24 clamps to 1.
double GainReductionMeter::fraction(double grDb, double maxDb) {
    if (!(maxDb > 0) || std::isnan(grDb)) return 0;
    return std::clamp(grDb / maxDb, 0.0, 1.0);
}

void GainReductionMeter::setReduction(double grDb, double maxDb) {
    // Unchanged values start no new glide.
    if (grDb == grDb_ && maxDb == maxDb_) return;
    grDb_ = grDb;
    maxDb_ = maxDb;
    glideTo(fraction(grDb_, maxDb_));
}

QSize GainReductionMeter::sizeHint() const { return {120, 8}; }

void GainReductionMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintTrack(p);
    const double w = width(), h = height();
    const double barW = shownFraction() * w;
    // The bar starts at w - barW so it grows leftwards: w 120 at 0.25 covers 90 ... 120.
    if (barW > 0) fillBar(p, QRectF(w - barW, 0, barW, h), Theme::color(ThemeColor::orange, palette(), 0.85));
}

}  // namespace hushnow
