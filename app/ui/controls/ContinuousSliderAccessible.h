#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace hushnow {

class ContinuousSlider;

// What screen readers and AT-SPI clients see of a ContinuousSlider: a slider
// whose value they read (as a number and as the text with its unit) and set.
class ContinuousSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ContinuousSliderAccessible(ContinuousSlider* slider);

    // For QAccessible::installFactory.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    ContinuousSlider* slider() const;
};

}  // namespace hushnow
