/*
 * Exposes a ContinuousSlider to accessibility clients as a slider with a value interface. The
 * factory returns an interface only for hushnow::ContinuousSlider widgets. Reads come straight
 * from the slider; writes go through editFromAssistiveTechnology, so they are clamped and reported
 * as edits.
 */
#include "app/ui/controls/ContinuousSliderAccessible.h"

#include "app/ui/controls/ContinuousSlider.h"

namespace hushnow {

ContinuousSliderAccessible::ContinuousSliderAccessible(ContinuousSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

QAccessibleInterface* ContinuousSliderAccessible::factory(const QString& className, QObject* object) {
    // The class name Qt passes in includes the namespace.
    if (className == QLatin1String("hushnow::ContinuousSlider") && object && object->isWidgetType())
        return new ContinuousSliderAccessible(static_cast<ContinuousSlider*>(object));
    return nullptr;
}

ContinuousSlider* ContinuousSliderAccessible::slider() const { return static_cast<ContinuousSlider*>(widget()); }

void* ContinuousSliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ContinuousSliderAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        const QString text = slider()->valueText();
        // An empty value text falls back to the plain number.
        return text.isEmpty() ? QString::number(slider()->value()) : text;
    }
    return QAccessibleWidget::text(t);
}

QVariant ContinuousSliderAccessible::currentValue() const { return slider()->value(); }

void ContinuousSliderAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A value that does not convert to double is ignored.
    if (ok) slider()->editFromAssistiveTechnology(v);
}

QVariant ContinuousSliderAccessible::maximumValue() const { return slider()->upper(); }

QVariant ContinuousSliderAccessible::minimumValue() const { return slider()->lower(); }

// One hundredth of the range, the same step an arrow key takes on a linear scale.
QVariant ContinuousSliderAccessible::minimumStepSize() const { return (slider()->upper() - slider()->lower()) / 100.0; }

}  // namespace hushnow
