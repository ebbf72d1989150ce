/*
 * Presents a ToggleSwitch to assistive technology as a check box whose checked state mirrors the
 * switch. Its toggle and press actions go through click(), so they act as a user's click, clicked
 * signal included. The factory answers only for the ToggleSwitch class name and returns null
 * otherwise, leaving other widgets to Qt.
 */
#include "app/ui/controls/ToggleSwitchAccessible.h"

#include "app/ui/controls/ToggleSwitch.h"

namespace hushnow {

ToggleSwitchAccessible::ToggleSwitchAccessible(ToggleSwitch* toggle)
    : QAccessibleWidget(toggle, QAccessible::CheckBox) {}

QAccessibleInterface* ToggleSwitchAccessible::factory(const QString& className, QObject* object) {
    if (className == QLatin1String("hushnow::ToggleSwitch") && object && object->isWidgetType())
        return new ToggleSwitchAccessible(static_cast<ToggleSwitch*>(object));
    return nullptr;
}

ToggleSwitch* ToggleSwitchAccessible::toggle() const { return static_cast<ToggleSwitch*>(widget()); }

QAccessible::State ToggleSwitchAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = toggle()->isChecked();
    return s;
}

QStringList ToggleSwitchAccessible::actionNames() const {
    QStringList names;
    // A disabled switch lists only the base actions, and doAction ignores every action on it.
    if (toggle()->isEnabled()) names << toggleAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void ToggleSwitchAccessible::doAction(const QString& actionName) {
    if (!toggle()->isEnabled()) return;
    if (actionName == toggleAction() || actionName == pressAction())
        toggle()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

}  // namespace hushnow
