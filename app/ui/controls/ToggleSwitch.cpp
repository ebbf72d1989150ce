/*
 * Paints a checkable button as a rounded track with a sliding knob, centred in a widget at least a
 * touch target wide and high. A click anywhere in the widget flips it. The first switch built
 * installs the accessibility factory for every switch.
 */
#include "app/ui/controls/ToggleSwitch.h"

#include "app/ui/controls/ToggleSwitchAccessible.h"
#include "app/ui/style/Theme.h"
#include "app/ui/style/TouchTarget.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>

namespace hushnow {

namespace {

constexpr int trackWidth = 36;
constexpr int trackHeight = 20;
constexpr double knobInset = 2;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // A function-local static is initialised once, so only the first switch installs the factory.
    static const bool accessible = (QAccessible::installFactory(&ToggleSwitchAccessible::factory), true);
    (void)accessible;
}

// A finger's size to tap, the switch drawn in the middle.
QSize ToggleSwitch::sizeHint() const {
    return {std::max(trackWidth + 2, touchTargetSize), std::max(trackHeight + 2, touchTargetSize)};
}

// The whole widget, not just the drawn track, takes the click.
bool ToggleSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // Centres the track, holding its left edge at least 1 px in, so the focus ring drawn 1 px
    // outside it stays within the widget.
    const QRectF track(std::max(1.0, (width() - trackWidth) / 2.0), (height() - trackHeight) / 2.0, trackWidth,
                       trackHeight);
    const double r = trackHeight / 2.0;
    QColor fill = isChecked() ? Theme::color(ThemeColor::accent, pal)
                              : Theme::color(ThemeColor::primary, pal, Theme::isDark(pal) ? 0.25 : 0.16);
    // A disabled switch keeps its colour at half opacity.
    if (!isEnabled()) fill = Theme::withOpacity(fill, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);

    // Knob diameter is 20 − 2 × 2 = 16. Off, it sits 2 px from the left end; on, it starts at
    // track.right() − 2 − 16.
    const double d = trackHeight - 2 * knobInset;
    const double x = isChecked() ? track.right() - knobInset - d : track.left() + knobInset;
    const QRectF knob(x, track.top() + knobInset, d, d);
    // A faint shadow 0.6 px lower, mostly covered by the knob drawn over it, leaving a thin lower
    // edge.
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawEllipse(knob.translated(0, 0.6));
    p.setBrush(isDown() ? QColor(236, 236, 236) : QColor(255, 255, 255));
    p.drawEllipse(knob);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::color(ThemeColor::accent, pal, 0.5), 2));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), r + 1, r + 1);
    }
}

}  // namespace hushnow
