#include "app/ui/graphs/AnimatedBar.h"

#include "app/ui/style/GraphPainting.h"
#include "app/ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace hushnow {
namespace {

constexpr double cornerRadius = 3;

}  // namespace

AnimatedBar::AnimatedBar(int glideMs, QWidget* parent)
    : QWidget(parent), glide_(glideMs, QEasingCurve::Linear, [this](double f) { setShownFraction(f); }) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AnimatedBar::setShownFraction(double fraction) {
    if (fraction == shownFraction_) return;
    shownFraction_ = fraction;
    update();
}

void AnimatedBar::glideTo(double fraction) {
    if (fraction == glide_.target() && (glide_.isMoving() || fraction == shownFraction_)) return;
    const double from = glide_.isMoving() ? glide_.valueNow() : shownFraction_;
    const double pixels = std::abs(fraction - from) * width() * devicePixelRatioF();
    if (!isVisible() || pixels < 1) {
        glide_.start(fraction, fraction);
        return;
    }
    glide_.start(from, fraction);
}

void AnimatedBar::paintTrack(QPainter& painter) const {
    // Marked opaque by an owner whose background is a plain fill, it paints
    // that fill itself, so a glide's frame repaints the bar alone rather than
    // the panel behind it as well.
    if (testAttribute(Qt::WA_OpaquePaintEvent)) painter.fillRect(rect(), GraphPainting::underlay(*this));
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, width(), height()), cornerRadius, cornerRadius);
    painter.fillPath(track, Theme::color(ThemeColor::primary, palette(), 0.08));
}

void AnimatedBar::fillBar(QPainter& painter, const QRectF& rect, const QBrush& brush) {
    QPainterPath bar;
    bar.addRoundedRect(rect, std::min(cornerRadius, rect.width() / 2), cornerRadius);
    painter.fillPath(bar, brush);
}

}  // namespace hushnow
