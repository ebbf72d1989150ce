/*
 * Draws the gain reduction as a bar that animates toward grDb/maxDb. setReduction restarts a 60 ms
 * linear animation from the fraction shown now. The animation writes shownFraction through the Qt
 * property, and each step repaints.
 */
#include "app/ui/GainReductionMeter.h"

#include "app/ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

constexpr double cornerRadius = 3;
constexpr int animationMs = 60;

}  // namespace

GainReductionMeter::GainReductionMeter(QWidget* parent)
    : QWidget(parent), animation_(new QPropertyAnimation(this, "shownFraction", this)) {
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::Linear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Returns zero when the maximum is not positive or is NaN (the negated test also catches a NaN
// maxDb), and zero for a NaN reduction. Otherwise the result is clamped: 6 dB of 24 gives 0.25,
// and 30 dB of 24 gives 1.
double GainReductionMeter::fraction(double grDb, double maxDb) {
    if (!(maxDb > 0) || std::isnan(grDb)) return 0;
    return std::clamp(grDb / maxDb, 0.0, 1.0);
}

void GainReductionMeter::setReduction(double grDb, double maxDb) {
    // Equal values leave a running animation alone instead of restarting it.
    if (grDb == grDb_ && maxDb == maxDb_) return;
    grDb_ = grDb;
    maxDb_ = maxDb;
    animation_->stop();
    // The animation starts from the shown fraction, not the old target, so a change mid-animation
    // carries on from where the bar is.
    animation_->setStartValue(shownFraction_);
    animation_->setEndValue(fraction(grDb_, maxDb_));
    animation_->start();
}

void GainReductionMeter::setShownFraction(double fraction) {
    shownFraction_ = fraction;
    update();
}

QSize GainReductionMeter::sizeHint() const { return {120, 8}; }

void GainReductionMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double w = width(), h = height();
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, w, h), cornerRadius, cornerRadius);
    p.fillPath(track, Theme::color(ThemeColor::primary, pal, 0.08));
    const double barW = shownFraction_ * w;
    if (barW > 0) {
        QPainterPath bar;
        // The bar's left edge is w - barW, so it grows from the right. The horizontal radius is
        // capped at half the bar's width, so a bar narrower than 6 px still forms a rounded shape.
        bar.addRoundedRect(QRectF(w - barW, 0, barW, h), std::min(cornerRadius, barW / 2), cornerRadius);
        p.fillPath(bar, Theme::color(ThemeColor::orange, pal, 0.85));
    }
}

}  // namespace hushnow
