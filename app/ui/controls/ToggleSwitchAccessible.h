#pragma once

#include <QAccessibleWidget>

namespace hushnow {

class ToggleSwitch;

// What screen readers and AT-SPI clients see of a ToggleSwitch: a check box
// with its state, whose toggle action flips it as a click does. (Qt's own
// button interface toggles without a click, so the switch would show "on"
// while nothing listening to clicks heard of it.)
class ToggleSwitchAccessible : public QAccessibleWidget {
public:
    explicit ToggleSwitchAccessible(ToggleSwitch* toggle);

    // For QAccessible::installFactory.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    ToggleSwitch* toggle() const;
};

}  // namespace hushnow
