/*
 * Implements a stepless slider whose knob position maps to a value through fraction and valueAt,
 * either linearly or evenly in log10 of the value. Pointer presses and drags, wheel turns, keys
 * and assistive-technology requests all end in editTo, which stores the value, repaints and emits
 * valueEdited. setValue is the owner's path: it repaints and notifies accessibility but emits
 * nothing. The knob centre runs from half a knob diameter to the width minus half a diameter, so
 * travel, knobCentreX and valueAtX must stay in step. The first slider built installs the
 * accessible-interface factory for the whole process.
 */
#include "app/ui/controls/ContinuousSlider.h"

#include "app/ui/controls/ContinuousSliderAccessible.h"
#include "app/ui/style/Theme.h"
#include "app/ui/style/TouchTarget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace hushnow {

namespace {

constexpr double knobDiameter = 15;
constexpr double trackHeight = 4;
// A finger's height to take hold of; the track is drawn in its middle.
constexpr int preferredHeight = touchTargetSize;

// A range can be mapped only when upper exceeds lower (NaN bounds fail this too). A logarithmic
// range also needs a positive lower bound, since log10 of zero or less is not finite.
bool usable(double lower, double upper, SliderScale scale) {
    if (!(upper > lower)) return false;
    return scale == SliderScale::linear || lower > 0;
}

}  // namespace

ContinuousSlider::ContinuousSlider(double lower, double upper, SliderScale scale, QWidget* parent)
    : QWidget(parent), lower_(lower), upper_(upper), scale_(scale), value_(lower) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A function-local static runs installFactory once however many sliders are built; the comma
    // operator makes the call serve as the initialiser.
    static const bool accessible = (QAccessible::installFactory(&ContinuousSliderAccessible::factory), true);
    (void)accessible;
}

void ContinuousSlider::setValueText(const QString& text) {
    if (text == valueText_) return;
    valueText_ = text;
    // Screen readers read the value text, so they are told when it changes even if the number
    // stayed the same.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
    }
}

void ContinuousSlider::editFromAssistiveTechnology(double value) {
    // A disabled slider takes no pointer or key; a screen reader's request is no different.
    if (std::isnan(value) || !isEnabled()) return;
    // Clamped between the smaller and the larger bound, so a range given with upper below lower
    // still yields a value inside it.
    editTo(std::clamp(value, std::min(lower_, upper_), std::max(lower_, upper_)));
}

double ContinuousSlider::fraction(double value, double lower, double upper, SliderScale scale) {
    // An unusable range or a NaN value puts the knob at the left end.
    if (!usable(lower, upper, scale) || std::isnan(value)) return 0;
    const double v = std::clamp(value, lower, upper);
    if (scale == SliderScale::logarithmic)
        return (std::log10(v) - std::log10(lower)) / (std::log10(upper) - std::log10(lower));
    return (v - lower) / (upper - lower);
}

double ContinuousSlider::valueAt(double fraction, double lower, double upper, SliderScale scale) {
    if (!usable(lower, upper, scale)) return lower;
    const double f = std::clamp(fraction, 0.0, 1.0);
    // The ends return the exact bounds, so a drag to either end lands on lower or upper with no
    // pow rounding.
    if (f == 0) return lower;
    if (f == 1) return upper;
    if (scale == SliderScale::logarithmic) {
        const double position = std::log10(lower) + f * (std::log10(upper) - std::log10(lower));
        // Clamped again because pow(10, log10(x)) can come out a hair outside the bounds.
        return std::clamp(std::pow(10.0, position), lower, upper);
    }
    return lower + f * (upper - lower);
}

// Unlike editTo, emits no valueEdited, so an owner can show a value without it coming back as a
// user edit.
void ContinuousSlider::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
    }
}

// The value is left as it is; fraction clamps it for drawing, so the knob sits at an end until the
// owner sets a value inside the new range.
void ContinuousSlider::setRange(double lower, double upper) {
    lower_ = lower;
    upper_ = upper;
    update();
}

// Pixels the knob centre can move; at least 1, so valueAtX never divides by zero in a widget
// narrower than the knob.
double ContinuousSlider::travel() const { return std::max(1.0, width() - knobDiameter); }

double ContinuousSlider::knobCentreX() const {
    return knobDiameter / 2 + fraction(value_, lower_, upper_, scale_) * travel();
}

double ContinuousSlider::valueAtX(double x) const {
    // In a 215 px widget travel is 200, so x = 107.5 gives fraction 0.5; points past either end
    // clamp to the bounds.
    return valueAt((x - knobDiameter / 2) / travel(), lower_, upper_, scale_);
}

void ContinuousSlider::editTo(double value) {
    // An unchanged value emits nothing, so pointer moves that stay on one value report it once.
    if (value == value_) return;
    value_ = value;
    update();
    emit valueEdited(value_);
}

void ContinuousSlider::nudge(double fractionStep) {
    // Steps are fractions of the track, so on a log scale a key press changes the value by the
    // same ratio anywhere; valueAt clamps the sum into 0 ... 1.
    const double f = fraction(value_, lower_, upper_, scale_) + fractionStep;
    editTo(valueAt(f, lower_, upper_, scale_));
}

QSize ContinuousSlider::sizeHint() const { return {160, preferredHeight}; }

QSize ContinuousSlider::minimumSizeHint() const { return {40, preferredHeight}; }

void ContinuousSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    const double cy = height() / 2.0;
    const double cx = knobCentreX();

    // The track spans the knob centre's whole run, stretched by half its height on each side so
    // its rounded ends reach past the extreme knob centres.
    const QRectF track(knobDiameter / 2 - trackHeight / 2, cy - trackHeight / 2, width() - knobDiameter + trackHeight,
                       trackHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, trackHeight / 2, trackHeight / 2);
    p.fillPath(trackPath, Theme::color(ThemeColor::primary, pal, Theme::isDark(pal) ? 0.22 : 0.14));

    QPainterPath filled;
    // The filled part ends at the knob centre, which the knob then covers.
    filled.addRoundedRect(QRectF(track.left(), track.top(), cx - track.left(), trackHeight), trackHeight / 2,
                          trackHeight / 2);
    const QColor accent = Theme::color(ThemeColor::accent, pal);
    p.fillPath(filled, enabled ? accent : Theme::color(ThemeColor::primary, pal, 0.3));

    const QRectF knob(cx - knobDiameter / 2, cy - knobDiameter / 2, knobDiameter, knobDiameter);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, Theme::isDark(pal) ? 90 : 40));
    // A shadow: the knob's circle moved 0.75 px down and grown by half a pixel, drawn beneath the
    // knob.
    p.drawEllipse(knob.translated(0, 0.75).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(Theme::isDark(pal) ? QColor(204, 204, 206) : QColor(255, 255, 255));
    p.setPen(QPen(Theme::color(ThemeColor::primary, pal, 0.18), 0.5));
    p.drawEllipse(knob);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Theme::withOpacity(accent, 0.6), 2));
        p.drawEllipse(knob.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

void ContinuousSlider::mousePressEvent(QMouseEvent* event) {
    // On an unusable range a press neither starts a drag nor edits the value.
    if (event->button() != Qt::LeftButton || !usable(lower_, upper_, scale_)) return QWidget::mousePressEvent(event);
    dragging_ = true;
    // The press itself sets the value under the pointer; moves then follow while dragging_ stays
    // set.
    editTo(valueAtX(event->position().x()));
    event->accept();
}

void ContinuousSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    editTo(valueAtX(event->position().x()));
    event->accept();
}

void ContinuousSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    event->accept();
}

void ContinuousSlider::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Uses the larger of the vertical and horizontal deltas. 120 is one wheel notch, so a notch
    // moves 1 % of the track and a touchpad's smaller deltas move proportionally less.
    const double steps = (std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x()) / 120.0;
    if (steps == 0) return QWidget::wheelEvent(event);
    nudge(steps * 0.01);
    event->accept();
}

void ContinuousSlider::keyPressEvent(QKeyEvent* event) {
    // Arrow keys move 1 % of the track, Page keys 10 %, and Home and End go straight to the
    // bounds; any other key goes on to QWidget.
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            nudge(-0.01);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            nudge(0.01);
            break;
        case Qt::Key_PageDown:
            nudge(-0.1);
            break;
        case Qt::Key_PageUp:
            nudge(0.1);
            break;
        case Qt::Key_Home:
            editTo(lower_);
            break;
        case Qt::Key_End:
            editTo(upper_);
            break;
        default:
            return QWidget::keyPressEvent(event);
    }
    event->accept();
}

}  // namespace hushnow
