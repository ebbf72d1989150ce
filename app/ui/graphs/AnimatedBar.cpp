#include "app/ui/graphs/AnimatedBar.h"

#include "app/ui/style/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>

namespace hushnow {
namespace {

constexpr double cornerRadius = 3;

}  // namespace

AnimatedBar::AnimatedBar(int glideMs, QWidget* parent)
    : QWidget(parent), animation_(new QPropertyAnimation(this, "shownFraction", this)) {
    animation_->setDuration(glideMs);
    animation_->setEasingCurve(QEasingCurve::Linear);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AnimatedBar::setShownFraction(double fraction) {
    shownFraction_ = fraction;
    update();
}

void AnimatedBar::glideTo(double fraction) {
    animation_->stop();
    animation_->setStartValue(shownFraction_);
    animation_->setEndValue(fraction);
    animation_->start();
}

void AnimatedBar::paintTrack(QPainter& painter) const {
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
