/*
 * Paints a one-pixel line across its width in the primary colour at low opacity, a little stronger
 * on dark palettes so it stays visible.
 */
#include "app/ui/controls/Divider.h"

#include "app/ui/style/Theme.h"

#include <QPainter>

namespace hushnow {

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
}

QSize Divider::sizeHint() const { return {10, 1}; }

void Divider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::color(ThemeColor::primary, palette(), Theme::isDark(palette()) ? 0.16 : 0.12));
}

}  // namespace hushnow
